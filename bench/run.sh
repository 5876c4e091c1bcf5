#!/usr/bin/env bash
# Runs Gavelry's benchmarks and prints a table of medians and ratios.
#
#   bench/run.sh BUILD_DIR        (what `make bench` runs after building)
#   bench/run.sh BUILD_DIR o      figure (o) alone, on the large folder only
#   bench/run.sh BUILD_DIR p      figures (p)-(r) alone (online, slow and
#                                 streaming servers), on the small folder
#   bench/run.sh BUILD_DIR s      figure (s) alone (the Profit and Loss
#                                 window), on its two folders of a year
#
# Builds nothing: BUILD_DIR/bench/gavelry-bench must exist. Generates three
# application folders in a temporary directory (removed at the end):
#   delivered  the database as delivered (empty auction lists)
#   small      100 buying + 100 selling rows
#   large      BENCH_ROWS buying + BENCH_ROWS selling rows (default 100000)
#   thousand   1000 buying + 1000 selling rows (the reports' memory baseline)
# and copies the report definitions of data/ into each.
# Knobs (environment): BENCH_ROWS, BENCH_RUNS (start-up processes per
# database, default 9), BENCH_REPS (in-process repetitions, default 11),
# BENCH_ROUNDS (rounds of the engine/shell comparison, each with one full
# read of every list row by both, default 3), BENCH_BACKUP_REPS (backups
# per database after a warm-up one, default 1), BENCH_SAVE_RUNS (start-ups
# of figure (o), default 3), BENCH_KEEP=1 keeps the temporary directory.
set -euo pipefail

build=${1:-build}
only=${2:-}
bin=$build/bench/gavelry-bench
if [[ ! -x $bin ]]; then
    echo "bench/run.sh: $bin is missing; build the 'benchmarks' target first (make bench)" >&2
    exit 1
fi
shell=${SQLCIPHER:-sqlcipher}
if ! command -v "$shell" >/dev/null; then
    echo "bench/run.sh: the sqlcipher shell is needed for the side-by-side figures" >&2
    exit 1
fi

rows=${BENCH_ROWS:-100000}
runs=${BENCH_RUNS:-9}
reps=${BENCH_REPS:-11}
password=Bench7x

work=$(mktemp -d "${TMPDIR:-/tmp}/gavelry-bench.XXXXXX")
if [[ ${BENCH_KEEP:-0} == 1 ]]; then
    echo "keeping $work"
else
    trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
export QT_QPA_PLATFORM=offscreen
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
log=$work/stderr.log

# run MODE FOLDER [N]: the bench program, its stderr kept in the log.
run() {
    if ! "$bin" "$@" 2>>"$log"; then
        echo "bench/run.sh: '$bin $*' failed; its messages:" >&2
        tail -n 30 "$log" >&2
        exit 1
    fi
}

# field LINE KEY: the value after KEY in a "key value key value" line.
field() { awk -v k="$2" '{ for (i = 1; i < NF; i++) if ($i == k) { print $(i + 1); exit } }' <<<"$1"; }
# series OUTPUT KEY: the values of the line starting with KEY.
series() { awk -v k="$2" '$1 == k { for (i = 2; i <= NF; i++) print $i }' <<<"$1"; }
# median: of the numbers on standard input, one a line.
median() {
    sort -g | awk '{ a[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print a[(NR + 1) / 2];
                                        else print (a[NR / 2] + a[NR / 2 + 1]) / 2 }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }
verdict() { awk -v r="$1" -v t="$2" 'BEGIN { print (r + 0 <= t + 0) ? "met" : "NOT met" }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
fmt() { awk -v v="$1" 'BEGIN { if (v == "nan") print "n/a"; else if (v < 10) printf "%.3f", v; else if (v < 100) printf "%.1f", v; else printf "%.0f", v }'; }

# (s): the Profit and Loss window on a year of trading (generatemoney) of
# 1000 + 1000 and BENCH_ROWS + BENCH_ROWS rows, BENCH_REPS openings each:
# from the menu's call to the window's first paint and to its figures
# shown, and the longest stall of the event loop meanwhile.
profitloss_figure() {
    local name out pl_t pl_l
    for name in plthousand:1000 pllarge:$rows; do
        out=$(run generatemoney "$work/${name%%:*}" "${name#*:}" "$password")
        cp "$source_dir"/data/*.rpt "$work/${name%%:*}/"
        echo "  ${name%%:*}: $out"
    done
    pl_t=$(run profitloss "$work/plthousand" "$reps")
    pl_l=$(run profitloss "$work/pllarge" "$reps")
    local ps pl fs fl ss sl
    ps=$(series "$pl_t" profitloss_first_paint_ms | median); pl=$(series "$pl_l" profitloss_first_paint_ms | median)
    fs=$(series "$pl_t" profitloss_figures_ms | median); fl=$(series "$pl_l" profitloss_figures_ms | median)
    ss=$(series "$pl_t" profitloss_stall_ms | median); sl=$(series "$pl_l" profitloss_stall_ms | median)
    row "(s) Profit and Loss window, a year" "1000 rows" "${rows} rows" "ratio" "target"
    row "(s) call to first paint" "$(fmt "$ps")" "$(fmt "$pl")" "$(ratio "$pl" "$ps")" "<= 200 ms: $(verdict "$pl" 200)"
    row "(s) call to figures shown" "$(fmt "$fs")" "$(fmt "$fl")" "$(ratio "$fl" "$fs")" ""
    row "(s) longest stall of the event loop" "$(fmt "$ss")" "$(fmt "$sl")" "" ""
    row "(s)   sales in the year; rows converted" "$(field "$pl_t" profitloss_sales); $(field "$pl_t" profitloss_converted)" \
        "$(field "$pl_l" profitloss_sales); $(field "$pl_l" profitloss_converted)" "" ""
}

# (o): a save 100 ms after the window shows, while the start-up backup copies
# the file (changed, and dropped from the page cache, before each start):
# BENCH_SAVE_RUNS start-ups on the large folder. Prints the figure's rows.
save_figure() {
    local out="" line
    echo "save while the start-up backup copies: ${BENCH_SAVE_RUNS:-3} start-ups ..." >&2
    for ((i = 0; i < ${BENCH_SAVE_RUNS:-3}; i++)); do
        line=$(run savecopy "$work/large")
        echo "  $line" >&2
        out+="$line"$'\n'
    done
    local save stall first done_ms
    save=$(awk '{ for (i = 1; i < NF; i++) if ($i == "save_ms") print $(i + 1) }' <<<"$out" | median)
    stall=$(awk '{ for (i = 1; i < NF; i++) if ($i == "stall_ms") print $(i + 1) }' <<<"$out" | median)
    first=$(awk '{ for (i = 1; i < NF; i++) if ($i == "stall_before_save_ms") print $(i + 1) }' <<<"$out" | median)
    done_ms=$(awk '{ for (i = 1; i < NF; i++) if ($i == "backup_done_ms") print $(i + 1) }' <<<"$out" | median)
    row "(o) save 100 ms after the window shows, ${rows} rows" "" "$(fmt "$save")" "" \
        "all saved: $(grep -c 'save_code 0 ' <<<"$out")/${BENCH_SAVE_RUNS:-3}"
    row "(o)   longest stall, save to backup ended" "" "$(fmt "$stall")" "" "<= 100 ms: $(verdict "$stall" 100)"
    row "(o)   longest stall, window shown to save" "" "$(fmt "$first")" "" ""
    row "(o)   window shown to backup ended" "" "$(fmt "$done_ms")" "" \
        "state after the save: $(grep -c 'backup_state after_save' <<<"$out")/${BENCH_SAVE_RUNS:-3}"
}
row() { printf '%-46s %12s %12s %9s  %s\n' "$@"; }

# (p)-(r): the online layer against slow and streaming loopback servers,
# started up on the small folder. Prints the figures' rows.
online_figures() {
    echo "online: a letter and six pictures to servers delaying their replies 5 s, a 1.5 GB sell form ..." >&2
    local out mail upload resting flood
    out=$(run online "$work/small" "$source_dir")
    echo "  $out" >&2
    mail=$(field "$out" mail_stall_ms); upload=$(field "$out" upload_stall_ms)
    resting=$(field "$out" resting_peak_kb); flood=$(field "$out" flood_peak_kb)
    row "(p) longest stall, letter to a slow mail server" "" "$(fmt "$mail")" "" "<= 50 ms: $(verdict "$mail" 50)"
    row "(q) longest stall, 6 pictures to a slow FTP server" "" "$(fmt "$upload")" "" "<= 50 ms: $(verdict "$upload" 50)"
    row "(r) peak memory (MiB): resting, after 1.5 GB sell form" "$(mib "$resting")" "$(mib "$flood")" \
        "$(ratio "$flood" "$resting")" "<= 1.2: $(verdict "$(ratio "$flood" "$resting")" 1.2)"
}

started=$(date +%s)
echo "Gavelry benchmarks: $(date '+%Y-%m-%d %H:%M %Z') on $(uname -n), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "generating application folders in $work ..."
source_dir=$(cd "$(dirname "$0")/.." && pwd)
if [[ $only == o ]]; then
    echo "  large: $(run generate "$work/large" "$rows" "$password")"
    echo
    echo "Medians; times in ms."
    save_figure
    echo "took $(($(date +%s) - started)) s"
    exit 0
fi
if [[ $only == s ]]; then
    echo
    echo "Medians; times in ms."
    profitloss_figure
    echo "took $(($(date +%s) - started)) s"
    exit 0
fi
if [[ $only == p ]]; then
    echo "  small: $(run generate "$work/small" 100 "$password")"
    echo
    echo "Medians; times in ms."
    online_figures
    echo "took $(($(date +%s) - started)) s"
    exit 0
fi
for folder_rows in delivered:0 small:100 thousand:1000 large:$rows; do
    name=${folder_rows%%:*}
    out=$(run generate "$work/$name" "${folder_rows#*:}" "$password")
    cp "$source_dir"/data/*.rpt "$work/$name/"
    echo "  $name: $out"
done

# (n): backups, which also leave every folder with a current one, as a
# program that has run before finds it: a start then copies nothing. (A
# start after a change copies the file on a background thread: (n).)
backup_reps=${BENCH_BACKUP_REPS:-1}
echo "backups: 1 warm-up + $backup_reps per database ..."
declare -A backup_out
for name in delivered small thousand large; do backup_out[$name]=$(run backup "$work/$name" "$backup_reps"); done

# (a), (d): start-up, one process a run, the two databases interleaved.
echo "start-up: 1 warm-up + $runs runs per database ..."
declare -A shown paint ready readycpu rss
for db in delivered large; do shown[$db]=""; paint[$db]=""; ready[$db]=""; readycpu[$db]=""; rss[$db]=""; done
activation_large=""
for ((i = 0; i <= runs; i++)); do
    for db in delivered large; do
        line=$(BENCH_LAUNCH_NS=$(date +%s%N) run startup "$work/$db")
        ((i == 0)) && continue
        shown[$db]+="$(field "$line" shown_ms) "
        paint[$db]+="$(field "$line" first_paint_ms) "
        ready[$db]+="$(field "$line" launch_ready_ms) "
        readycpu[$db]+="$(field "$line" ready_cpu_ms) "
        rss[$db]+="$(field "$line" maxrss_kb) "
        [[ $db == large ]] && activation_large+="$(field "$line" activation_ms) "
    done
done
med() { tr ' ' '\n' <<<"$1" | grep -v '^$' | median; }

# (b): requeryLists() in one started process per database.
echo "requeryLists(): $reps runs per database ..."
requery_d=$(run requery "$work/delivered" "$reps")
requery_l=$(run requery "$work/large" "$reps")

# (c): AuctionsEnding on 100 rows and on the large table.
ending_reps=$((reps * 5))
echo "AuctionsEnding: $ending_reps runs per database ..."
ending_s=$(run ending "$work/small" "$ending_reps")
ending_l=$(run ending "$work/large" "$ending_reps")

# (f): a block of rowids at the top and at the end of the large list.
echo "keyset blocks: $reps runs ..."
blocks_l=$(run blocks "$work/large" "$reps")

# (e): the four lists through the engine and through the sqlcipher shell,
# in alternating rounds so that both see the same machine.
rounds=${BENCH_ROUNDS:-3}
echo "four lists: $rounds rounds of engine ($reps opens, 1 full read) and shell (the same statements) ..."
lists=""
timings=""
script=$work/lists.sql
for ((round = 0; round < rounds; round++)); do
    out=$(run lists "$work/large" "$reps" 1)
    lists+="$out"$'\n'
    {
        echo "PRAGMA key='$password';"
        echo ".output /dev/null"
        echo "SELECT count(*) FROM sqlite_master;"
        echo ".timer on"
        # A warm-up repetition of each kind first, as the engine has.
        for ((r = 0; r <= reps; r++)); do awk '$1 == "keysql" { $1 = ""; $2 = ""; sub(/^ +/, ""); print $0 ";" }' <<<"$out"; done
        for ((r = 0; r <= 1; r++)); do awk '$1 == "sql" { $1 = ""; $2 = ""; sub(/^ +/, ""); print $0 ";" }' <<<"$out"; done
    } >"$script"
    # "Run Time: real W user U sys S": W and U+S, in ms.
    timings+=$("$shell" "$work/large/Biddery.mdb" <"$script" 2>>"$log" |
        awk -v round="$round" '/^Run Time:/ { n++; print round, n, $4 * 1000, ($6 + $8) * 1000 }')$'\n'
done
# shell_sums FIRST COUNT COLUMN: per repetition, the sum of its four
# statements' times (column 3 wall, 4 CPU), statements FIRST.. of each round.
shell_sums() {
    awk -v first="$1" -v count="$2" -v col="$3" 'NF == 4 && $2 >= first && $2 < first + 4 * count {
        s[$1 "/" int(($2 - first) / 4)] += $col } END { for (k in s) print s[k] }' <<<"$timings"
}
shell_key_wall=$(shell_sums 5 "$reps" 3 | median)
shell_key_cpu=$(shell_sums 5 "$reps" 4 | median)
shell_read_first=$((4 * (reps + 1) + 5))
shell_read_wall=$(shell_sums "$shell_read_first" 1 3 | median)
shell_read_cpu=$(shell_sums "$shell_read_first" 1 4 | median)

# (g)-(j): the Items Bought report (the buying table grouped by status).
echo "reports: first page, $reps runs per database; PDF export of $rows and 1000 rows; full read ..."
report_s=$(run report "$work/small" "$reps")
report_l=$(run report "$work/large" "$reps")
export_l=$(run export "$work/large")
export_t=$(run export "$work/thousand")
report_read=$(run reportread "$work/large" "$reps")
report_sql=$(awk '$1 == "report_sql" { $1 = ""; sub(/^ +/, ""); print $0 ";" }' <<<"$report_read")
report_shell=$(
    {
        echo "PRAGMA key='$password';"
        echo ".output /dev/null"
        echo "SELECT count(*) FROM sqlite_master;"
        echo ".timer on"
        for ((r = 0; r <= reps; r++)); do echo "$report_sql"; done
    } | "$shell" "$work/large/Biddery.mdb" 2>>"$log" |
        awk '/^Run Time:/ { n++; if (n > 1) print $4 * 1000, ($6 + $8) * 1000 }'
)

# (l)-(n): the buying view, scrolling the buying list, the backup.
echo "buying view: $reps openings per database; scrolling the buying list ..."
view_s=$(run view "$work/small" "$reps")
view_l=$(run view "$work/large" "$reps")
scroll_l=$(run scroll "$work/large")
backup_s=${backup_out[small]}
backup_l=${backup_out[large]}
save_rows=$(save_figure)

m() { series "$1" "$2" | median; }
sd=$(med "${shown[delivered]}"); sl=$(med "${shown[large]}")
pd=$(med "${paint[delivered]}"); pl=$(med "${paint[large]}")
rd=$(med "${ready[delivered]}"); rl=$(med "${ready[large]}")
cd_=$(med "${readycpu[delivered]}"); cl=$(med "${readycpu[large]}")
md=$(med "${rss[delivered]}"); ml=$(med "${rss[large]}")
act=$(med "$activation_large")
qd=$(m "$requery_d" requery_ms); ql=$(m "$requery_l" requery_ms)
qpd=$(m "$requery_d" requery_paint_ms); qpl=$(m "$requery_l" requery_paint_ms)
qcd=$(m "$requery_d" requery_cpu_ms); qcl=$(m "$requery_l" requery_cpu_ms)
es=$(m "$ending_s" ending_ms); el=$(m "$ending_l" ending_ms)
esc=$(m "$ending_s" ending_cpu_ms); elc=$(m "$ending_l" ending_cpu_ms)
lo=$(m "$lists" lists_open_ms); loc=$(m "$lists" lists_open_cpu_ms)
lr=$(m "$lists" lists_read_ms); lrc=$(m "$lists" lists_read_cpu_ms)
bs=$(m "$blocks_l" block_second_ms); bl=$(m "$blocks_l" block_last_ms)
bsc=$(m "$blocks_l" block_second_cpu_ms); blc=$(m "$blocks_l" block_last_cpu_ms)
list_rows=$(awk '$1 == "rows" && !seen[$2]++ { printf "%s%s", sep, $3; sep = "+" }' <<<"$lists")
ending_rows_s=$(awk '$1 == "ending_rows" { print $2 }' <<<"$ending_s")
ending_rows_l=$(awk '$1 == "ending_rows" { print $2 }' <<<"$ending_l")

echo
echo "Medians; ratio = right column / left column. Times in ms."
row "" "delivered" "${rows}x2 rows" "ratio" "target"
row "(a) start-up, main() to window shown" "$(fmt "$sd")" "$(fmt "$sl")" "$(ratio "$sl" "$sd")" \
    "<= 1.1: $(verdict "$(ratio "$sl" "$sd")" 1.1)"
row "(a) start-up, main() to first frame painted" "$(fmt "$pd")" "$(fmt "$pl")" "$(ratio "$pl" "$pd")" \
    "<= 1.1: $(verdict "$(ratio "$pl" "$pd")" 1.1)"
row "(a) start-up, launch to settled window" "$(fmt "$rd")" "$(fmt "$rl")" "$(ratio "$rl" "$rd")" \
    "<= 1.1: $(verdict "$(ratio "$rl" "$rd")" 1.1)"
row "(a) start-up, CPU time to settled window" "$(fmt "$cd_")" "$(fmt "$cl")" "$(ratio "$cl" "$cd_")" ""
row "    of which the first activation's requery" "" "$(fmt "$act")" "" ""
row "(d) start-up peak memory (ru_maxrss, MiB)" "$(mib "$md")" "$(mib "$ml")" "$(ratio "$ml" "$md")" ""
row "(b) requeryLists()" "$(fmt "$qd")" "$(fmt "$ql")" "$(ratio "$ql" "$qd")" ""
row "(b) requeryLists(), CPU time" "$(fmt "$qcd")" "$(fmt "$qcl")" "$(ratio "$qcl" "$qcd")" ""
row "(b) requeryLists() + repaint" "$(fmt "$qpd")" "$(fmt "$qpl")" "$(ratio "$qpl" "$qpd")" ""
echo
row "" "100 rows" "${rows} rows" "ratio" "target"
row "(c) AuctionsEnding, open + read all" "$(fmt "$es")" "$(fmt "$el")" "$(ratio "$el" "$es")" \
    "<= 2: $(verdict "$(ratio "$el" "$es")" 2)"
row "(c) AuctionsEnding, CPU time" "$(fmt "$esc")" "$(fmt "$elc")" "$(ratio "$elc" "$esc")" ""
row "    rows returned" "$ending_rows_s" "$ending_rows_l" "" ""
echo
row "(e) the four lists ($list_rows rows)" "shell" "engine" "ratio" ""
row "(e) shell full read vs engine open" "$(fmt "$shell_read_wall")" "$(fmt "$lo")" "$(ratio "$lo" "$shell_read_wall")" ""
row "(e)   the same, CPU time" "$(fmt "$shell_read_cpu")" "$(fmt "$loc")" "$(ratio "$loc" "$shell_read_cpu")" ""
row "(e) shell all rowids vs engine open (first block)" "$(fmt "$shell_key_wall")" "$(fmt "$lo")" "$(ratio "$lo" "$shell_key_wall")" ""
row "(e)   the same, CPU time" "$(fmt "$shell_key_cpu")" "$(fmt "$loc")" "$(ratio "$loc" "$shell_key_cpu")" ""
row "(e) shell full read vs engine open + read all" "$(fmt "$shell_read_wall")" "$(fmt "$lr")" "$(ratio "$lr" "$shell_read_wall")" ""
row "(e)   the same, CPU time" "$(fmt "$shell_read_cpu")" "$(fmt "$lrc")" "$(ratio "$lrc" "$shell_read_cpu")" ""
echo
row "(f) a block of rowids, ${rows}-row list" "second" "last" "ratio" ""
row "(f) read time" "$(fmt "$bs")" "$(fmt "$bl")" "$(ratio "$bl" "$bs")" ""
row "(f)   the same, CPU time" "$(fmt "$bsc")" "$(fmt "$blc")" "$(ratio "$blc" "$bsc")" ""
echo
rfs=$(m "$report_s" report_first_page_ms); rfl=$(m "$report_l" report_first_page_ms)
rfsc=$(m "$report_s" report_first_page_cpu_ms); rflc=$(m "$report_l" report_first_page_cpu_ms)
stall_l=$(field "$export_l" export_stall_ms); stall_t=$(field "$export_t" export_stall_ms)
exms_l=$(field "$export_l" export_ms); exms_t=$(field "$export_t" export_ms)
rss_l=$(field "$export_l" maxrss_kb); rss_t=$(field "$export_t" maxrss_kb)
pdfpages_l=$(field "$export_l" export_pages); pdfpages_t=$(field "$export_t" export_pages)
rr=$(m "$report_read" report_read_ms); rrc=$(m "$report_read" report_read_cpu_ms)
rsh=$(awk '{ print $1 }' <<<"$report_shell" | median); rshc=$(awk '{ print $2 }' <<<"$report_shell" | median)
row "(g)-(i) Items Bought report" "100 rows" "${rows} rows" "ratio" "target"
row "(g) first page, call to page painted" "$(fmt "$rfs")" "$(fmt "$rfl")" "$(ratio "$rfl" "$rfs")" \
    "<= 2: $(verdict "$(ratio "$rfl" "$rfs")" 2)"
row "(g)   the same, CPU time" "$(fmt "$rfsc")" "$(fmt "$rflc")" "$(ratio "$rflc" "$rfsc")" ""
row "" "1000 rows" "${rows} rows" "" ""
row "(h) PDF export, whole ($pdfpages_t / $pdfpages_l pages)" "$(fmt "$exms_t")" "$(fmt "$exms_l")" "" ""
row "(h) PDF export, longest stall of the window" "$(fmt "$stall_t")" "$(fmt "$stall_l")" "" \
    "<= 100 ms: $(verdict "$stall_l" 100)"
row "(i) PDF export, peak memory (MiB)" "$(mib "$rss_t")" "$(mib "$rss_l")" "$(ratio "$rss_l" "$rss_t")" \
    "<= 1.5: $(verdict "$(ratio "$rss_l" "$rss_t")" 1.5)"
row "(j) report query, ${rows} rows, all cells" "shell" "engine" "ratio" ""
row "(j) shell full read vs engine read" "$(fmt "$rsh")" "$(fmt "$rr")" "$(ratio "$rr" "$rsh")" \
    "<= 1.5: $(verdict "$(ratio "$rr" "$rsh")" 1.5)"
row "(j)   the same, CPU time" "$(fmt "$rshc")" "$(fmt "$rrc")" "$(ratio "$rrc" "$rshc")" ""
echo
vs=$(m "$view_s" view_open_ms); vl=$(m "$view_l" view_open_ms)
bks=$(m "$backup_s" backup_ms); bkl=$(m "$backup_l" backup_ms)
row "(l)-(n)" "100 rows" "${rows} rows" "ratio" "target"
row "(l) buying view, call to shown and painted" "$(fmt "$vs")" "$(fmt "$vl")" "$(ratio "$vl" "$vs")" ""
row "(m) buying list to its end and back, longest step" "" "$(fmt "$(field "$scroll_l" scroll_longest_ms)")" "" \
    "<= 100 ms: $(verdict "$(field "$scroll_l" scroll_longest_ms)" 100)"
row "(m)   steps, all the way down" "" "$(field "$scroll_l" scroll_steps), $(fmt "$(field "$scroll_l" scroll_down_ms)")" "" ""
row "(n) backup: copy and check, background thread" "$(fmt "$bks")" "$(fmt "$bkl")" "$(ratio "$bkl" "$bks")" ""
row "(n)   file size (MiB)" "$(mib "$(($(field "$backup_s" backup_bytes) / 1024))")" \
    "$(mib "$(($(field "$backup_l" backup_bytes) / 1024))")" "" ""
echo "$save_rows"
online_figures
echo
profitloss_figure
echo
# (k) needs no generated folder: its own FTP server and pictures.
echo "(k) $("$build/bench/gavelry-upload-bench" "$source_dir" 9)"
echo
echo "start-up: $runs processes per database after a warm-up one; in-process figures: $reps runs"
echo "(AuctionsEnding $ending_reps, full reads 1 a round) after a warm-up run; the engine/shell comparison in"
echo "$rounds alternating rounds; took $(($(date +%s) - started)) s"
