// The one scanner of HTML tags the engine reads its rendered HTML with: the body splitter finds
// the tables and rows with it, the row reader a row's cells.
#pragma once
#include <QStringView>
#include <optional>

namespace reports {

// A tag of an HTML text: from its '<' to just past its '>' (the text's end for a tag left open).
struct HtmlTag {
    qsizetype start = 0;
    qsizetype end = 0;
    bool closing = false; // "</name"
    QStringView name;     // the letters and digits after "<" or "</"; empty for "<!DOCTYPE" and the like

    // Whether the tag's name is `what`, in any case.
    bool is(const char* what) const;
};

// The first tag of html at or after `from`; comments (<!-- -->) are passed over, and a '>' within
// quotes of an attribute does not end the tag. nullopt when no tag is left.
std::optional<HtmlTag> nextTag(QStringView html, qsizetype from);

} // namespace reports
