#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace gavelry {

class Database;

// One numbered change of the database's schema: brings a file whose
// PRAGMA user_version is `version` - 1 to `version`.
struct SchemaStep
{
    int version;
    std::function<void(Database &)> apply;
};

// Brings an existing database up to the schema this program expects.
//
// data/schema.sql stays the base (version 1) for good; every later change is
// a step here, and a new database is made by running the same steps on the
// base. So each column is defined in one place, and a new file and an
// upgraded old one cannot drift apart.
namespace SchemaUpgrade {

constexpr int BaseVersion = 1;

// The program's steps, in order.
const std::vector<SchemaStep> &steps();
// The version the program's steps end at.
int newestVersion();

// Runs every step the file lacks, each in a transaction of its own, so that
// a failing step leaves the file at the last version fully reached. A file
// already up to date is not written. A file newer than the program, or one
// without a version, is refused and never written; so is a write-protected
// file that needs a step.
void run(const std::shared_ptr<Database> &database);
void run(const std::shared_ptr<Database> &database, const std::vector<SchemaStep> &steps);

} // namespace SchemaUpgrade
} // namespace gavelry
