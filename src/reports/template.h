// Report templates: Mustache HTML read from a file of bounded size and rendered with every value
// HTML-escaped. A long list can be kept out of the values (ReportValues) and rendered as one row
// of marks, from which the engine makes each row of the list (RenderedReport).
#pragma once
#include <QString>
#include <kainjow/mustache.hpp>
#include <set>
#include <string>
#include <string_view>

#include "reports/reporterror.h"
#include "reports/rowset.h"

namespace reports {

// Templates larger than this are refused as unreadable.
inline constexpr qint64 MaxTemplateSize = 4 * 1024 * 1024;

// The template at path rendered with the context. Every {{value}} is HTML-escaped
// (& < > " '); {{{value}}} is not. Throws ReportError when the file is missing, unreadable
// or not a valid template.
QString renderTemplate(const QString& path, const kainjow::mustache::data& context);
// The same with a long list kept out of the values: the list's section is rendered once, for
// the engine to make each row from, where the template allows (the section is one row of a
// table, its values plain {{tags}}); otherwise the list is rendered whole.
RenderedReport renderTemplate(const QString& path, const ReportValues& values);
// Every name the template's tags use (a dotted name also by its first part). Throws as
// renderTemplate does.
std::set<std::string> templateNames(const QString& path);

// Appends s to out with & < > " ' written as HTML entities, as a rendered {{value}} has them.
void appendHtmlEscaped(std::string& out, std::string_view s);

} // namespace reports
