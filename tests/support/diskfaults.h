// Faults of the disk and of the register file, as the tests make them.
#pragma once
#include <QString>
#include <functional>

namespace testing_support {

// 20,000 rows of ballast (a table with an index) in the SQLite file at path: a few megabytes.
void addBallast(const QString& path);
// Overwrites a few bytes in every seventh page from page 40 on: the schema stays readable, the
// quick check finds the damage. Use after addBallast.
void damagePages(const QString& path);

#ifndef _WIN32
// Runs fn with writes past limit bytes failing in this process, as on a full disk (Linux only).
void withFileSizeLimit(long long limit, const std::function<void()>& fn);
#endif

} // namespace testing_support
