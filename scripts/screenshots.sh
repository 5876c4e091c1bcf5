#!/usr/bin/env bash
# Refreshes the screenshots in docs/screenshots/ from the real program under
# Xvfb, on a generated data set of 3,000 buying and 3,000 selling auctions.
#
#   scripts/screenshots.sh [BUILD_DIR]      (default: build)
#
# Builds the two tools it needs (gavelry-bench, gavelry-screenshots).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target gavelry-bench gavelry-screenshots >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
password=Sh0tsPw
QT_QPA_PLATFORM=offscreen "$build/bench/gavelry-bench" generate "$work" 3000 "$password" >/dev/null
cp data/*.rpt data/documents/* "$work/"
# A filled-in user and quiet alarms, so that no warning covers a window.
sqlcipher "$work/Biddery.mdb" >/dev/null <<SQL
PRAGMA key='$password';
UPDATE buying SET [Alarm Enabled] = 0;
UPDATE userinfo SET [First Name] = 'Ann', [Last Name] = 'Trader', Email = 'ann@example.com',
       SMTPHost = 'smtp.example.com:587', ImageHostURL = 'https://images.example.com/ann';
SQL

mkdir -p docs/screenshots
XDG_CONFIG_HOME="$work/config" xvfb-run -a -s "-screen 0 1280x900x24" \
    "$build/scripts/gavelry-screenshots" "$work" docs/screenshots
