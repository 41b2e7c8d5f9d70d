#pragma once
#include <QString>

namespace store {

// Creates a new, empty register at path from the compiled-in schema. The program itself
// never calls this; the build (make run) and the tests do. Throws when the file exists.
void createDatabase(const QString& path);

} // namespace store
