/*
 * Splits comma-separated text into records in one pass, with one flag for being inside quotes and
 * one for an unfinished record. Malformed text raises no error: what was read is kept.
 */
#include "ucs/csv_records.h"

namespace quillarby::sidecar {

std::vector<std::vector<std::string>> csv_records(std::string_view text) {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    bool quoted = false;
    bool pending = false; // something of the current record has been read
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // A doubled quote stands for one quote: "a ""b""" reads as a "b". The second is
            // skipped, or it would close the field.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
            pending = true;
        } else if (c == ',') {
            record.push_back(std::move(field));
            field.clear();
            pending = true;
        } else if (c == '\r' || c == '\n') {
            // A "\r\n" pair is one line end; unskipped, its "\n" would add a record with one empty
            // field, as a blank line does.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            record.push_back(std::move(field));
            field.clear();
            records.push_back(std::move(record));
            record.clear();
            pending = false;
        } else {
            field += c;
            pending = true;
        }
    }
    // Text may end without a line end or inside an open quote; that last record is still kept.
    if (pending) {
        record.push_back(std::move(field));
        records.push_back(std::move(record));
    }
    return records;
}

} // namespace quillarby::sidecar
