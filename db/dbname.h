// Naming and creating a database.
#pragma once
#include <string>

namespace db {

// The paths of a database: the base name + ".DBF", + ".CTL" and + ".WAL" (the side file of a
// run that changes it).
struct dbnames {
    std::string dbfname;
    std::string ctlname;
    std::string walname;
};

// The name rule: name when given and not empty, else the value of DB2; the last path component
// is cut at its first '.'. -1 after "Database not defined\n" when there is neither.
int setdbname(const char* name, dbnames& out);

// Creates an empty database (an existing one of that name is emptied without a question):
// writes "DB name=%s\n" with the .DBF path on standard output. Returns only on success; every
// failure ends the program with status 1 after its message on standard error.
void createdb(const char* name);

}  // namespace db
