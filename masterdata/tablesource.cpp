#include "masterdata/tablesource.h"

#include "masterdata/server.h"
#include "masterdata/servertable.h"
#include "masterdata/tablefile.h"

namespace kalmero {

const FieldRange *TableLayout::range(const QString &field) const
{
    for (const FieldRange &r : ranges)
        if (r.field.compare(field, Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

std::unique_ptr<TableSource> openTable(const TableLayout &layout)
{
    const ServerSetting setting = serverSetting();
    if (setting.isSet())
        return std::make_unique<ServerTable>(layout, setting);
    return std::make_unique<TableFile>(layout);
}

} // namespace kalmero
