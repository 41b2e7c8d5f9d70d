// Makes a new, empty register: kvarton-newdb <path to baza.db>
#include "store/newdb.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "upotreba: kvarton-newdb <baza.db>\n");
        return 2;
    }
    try {
        store::createDatabase(QString::fromLocal8Bit(argv[1]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
