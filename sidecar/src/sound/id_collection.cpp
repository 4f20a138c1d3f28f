#include "sound/id_collection.h"

#include <new>
#include <sqlite3.h>

namespace quillarby::sidecar::detail {

namespace {

void collect_id(sqlite3_context* context, int, sqlite3_value** argv) {
    auto* ids = static_cast<IdList*>(sqlite3_value_pointer(argv[0], kIdListPointer));
    if (ids == nullptr) {
        sqlite3_result_error(context, "quillarby_collect_id needs the list it was bound", -1);
        return;
    }
    try {
        ids->push_back(sqlite3_value_int64(argv[1]));
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
        return;
    }
    sqlite3_result_int(context, 1);
}

} // namespace

Statement prepare_collecting(Database& db, const std::string& sql) {
    return prepare_registering(db, sql, [](Database& connection) {
        const int rc = sqlite3_create_function_v2(connection.handle(), "quillarby_collect_id", 2,
                                                  SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr,
                                                  &collect_id, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            throw SqliteError(rc, "cannot register quillarby_collect_id");
        }
    });
}

} // namespace quillarby::sidecar::detail
