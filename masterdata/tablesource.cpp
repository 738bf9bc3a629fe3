/*
 * Chooses where a master-data table lives: on the server when the settings name one, otherwise in
 * its own file, opened for writing.
 */
#include "masterdata/tablesource.h"

#include "masterdata/server.h"
#include "masterdata/servertable.h"
#include "masterdata/tablefile.h"

namespace kalmero {

std::unique_ptr<TableSource> openTable(const TableLayout &layout)
{
    const ServerSetting setting = serverSetting();
    if (setting.isSet())
        return std::make_unique<ServerTable>(layout, setting);
    // With no server set, the file is created with its table if it is missing.
    return std::make_unique<TableFile>(layout);
}

} // namespace kalmero
