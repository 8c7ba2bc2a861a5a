/*
 * Parses an RLE8 pixel stream, two bytes at a time by its escape codes, into rows of palette
 * indices in stream order, which is the bottom row first. It holds the stream to stricter rules
 * than a decoder needs, and it stops at the first broken rule with a message naming the byte
 * position and the row. It also counts the encoded runs and the absolute runs it reads.
 */
#include "rle8stream.h"

Rle8Stream readRle8Stream(QByteArrayView stream, int width, int height)
{
    Rle8Stream result;
    const auto *in = reinterpret_cast<const std::uint8_t *>(stream.data());
    const qsizetype size = stream.size();
    qsizetype pos = 0;
    // Fills in the error with the current position and the number of finished rows, then returns
    // the result as built so far, so the caller must check error before trusting rows.
    auto fail = [&](const std::string &what) {
        result.error = what + " at byte " + std::to_string(pos) + " of row "
            + std::to_string(result.rows.size());
        return result;
    };
    std::vector<std::uint8_t> row;
    while (true) {
        // Every code takes two bytes, so fewer than two left means the stream ran out before the
        // end-of-bitmap escape.
        if (size - pos < 2)
            return fail("stream ends inside a row");
        const int count = in[pos];
        const int code = in[pos + 1];
        if (count > 0) {
            row.insert(row.end(), count, std::uint8_t(code));
            ++result.encodedRuns;
        } else if (code == 0 || code == 1) {
            if (int(row.size()) != width)
                return fail("row of " + std::to_string(row.size()) + " pixels");
            result.rows.push_back(std::move(row));
            row.clear();
            const bool last = int(result.rows.size()) == height;
            if (code == 0 && last)
                return fail("end of line ends the last row");
            if (code == 1 && !last)
                return fail("end of bitmap before the last row");
            if (code == 1) {
                // The end-of-bitmap must be the final two bytes of the view; any trailing byte is
                // an error.
                if (pos + 2 != size)
                    return fail("bytes after end of bitmap");
                return result;
            }
        } else if (code == 2) {
            return fail("delta escape");
        } else {
            // Only even lengths from 4 to 160 pass, so an accepted absolute run never carries a
            // pad byte; for example, a code of 3 or 162 is rejected.
            if (code < 4 || code > 160 || code % 2 != 0)
                return fail("absolute run of " + std::to_string(code));
            if (size - pos - 2 < code)
                return fail("absolute run past the end");
            row.insert(row.end(), in + pos + 2, in + pos + 2 + code);
            ++result.absoluteRuns;
            // Skips the literal pixels here; the shared step below skips the two code bytes.
            pos += code;
        }
        pos += 2;
        // Checked after every code, so an overlong run fails before the next row can start; pos
        // already points past the run.
        if (int(row.size()) > width)
            return fail("row overflow");
    }
}
