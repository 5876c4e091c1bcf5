#pragma once

#include <QString>

namespace gavelry::bench {

// gavelry-bench import FOLDER REPS: the buying table of FOLDER's database
// (made with "generate FOLDER 100000") exported with our export, then REPS
// times (after a warm-up) imported by our importer into an empty delivered
// database, against the sqlcipher shell's ".mode csv" + ".import" of the
// same file into an empty buying table (bare, and with the indexes and
// triggers the delivered database has on it). Prints the times of each
// run and their medians.
int runImport(const QString &folder, int reps);

} // namespace gavelry::bench
