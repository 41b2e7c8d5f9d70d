#pragma once
#include <vector>
#include <utility>
#include <iterator>
#include <algorithm>
#include <QByteArray>
#include <QString>
#include <QStringView>

namespace store {

// Names in the order of the Serbian Latin alphabet, the same on every machine (the C library's
// and the system's collation differ between Windows and Linux, and may lack Serbian):
//   a b c č ć d dž đ e f g h i j k l lj m n nj o p (q) r s š t u v (w x y) z ž
// "dž", "lj" and "nj" are letters of their own ("Lux" before "Ljubav"). Case decides only between
// names otherwise equal (lower case first), and so do the accents of foreign letters (é as e).
// Blanks and punctuation come before digits, digits before letters; Serbian Cyrillic follows
// the Latin letters in the order of the azbuka, other scripts follow by their code. Names that
// differ only where none of this looks are ordered by their characters, so the order is total.
//
// A key is compared byte by byte (QByteArray's operator<): computing the keys of a list once
// and comparing those is what a sort of many rows does.
QByteArray serbianSortKey(QStringView text);

// a before b in that order.
bool serbianLess(const QString& a, const QString& b);

// Sorts entries with a `text` member (a drop-down's entries) by serbianSortKey, stably: names
// that are equal keep their order.
template <class It> void sortByName(It first, It last) {
    std::vector<std::pair<QByteArray, typename std::iterator_traits<It>::value_type>> keyed;
    for (It it = first; it != last; ++it)
        keyed.emplace_back(serbianSortKey(it->text), std::move(*it));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& k : keyed)
        *first++ = std::move(k.second);
}

} // namespace store
