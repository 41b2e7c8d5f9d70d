#pragma once
#include <QString>
#include <exception>

namespace store {

// What the person reads when something fails. SQLite's English texts ("database or disk is full",
// "attempt to write a readonly database", "database disk image is malformed", …) become a Serbian
// sentence that says what happened and what to do next; any other text (the program's own
// messages, already Serbian) is passed on as it is.
QString errorText(const std::exception& e);
QString errorText(const QString& what);

// The same sentences by SQLite's result code (the primary code is enough; an extended one is
// reduced to it). Empty for a code that has no sentence of its own.
QString sqliteErrorText(int code);

// The sentence for a full disk, also for the writers of files that find fewer bytes written
// than they wrote.
QString diskFullText();

} // namespace store
