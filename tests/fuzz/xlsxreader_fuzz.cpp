// libFuzzer target for the XLSX reader: any bytes must end in a sheet or in an XlsxError.
#include "exchange/xlsxreader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const exchange::XlsxSheet sheet = exchange::readFirstSheet(data, size);
        // Walk what was read, so that every cell's text is touched.
        std::size_t chars = 0;
        for (const auto& row : sheet.rows)
            for (const auto& cell : row.cells)
                chars += static_cast<std::size_t>(cell.text.size() + cell.raw.size());
        (void)chars;
        (void)sheet.find(sheet.lastRow(), sheet.lastColumn());
    } catch (const exchange::XlsxError&) {
    }
    return 0;
}
