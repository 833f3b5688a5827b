#include "StatementList.h"

#include "RecordSet.h"

#include <QMetaObject>
#include <QPointer>

namespace qx::modules::equipment {

// The key is copied before posting the call because the row's values are gone once the list has
// been read again. The guards let the queued call do nothing if the window or the record set was
// destroyed in between.
void rereadKeepingRow(ReportListWindow &window, data::RecordSet &rows)
{
    const QStringList keys{QStringLiteral("jdscode"), QStringLiteral("jdgubn"),
                           QStringLiteral("jdccode"), QStringLiteral("jdgong")};
    QVariantList key;
    for (const QString &k : keys)
        key << rows.fieldByName(k).value();
    QPointer<ReportListWindow> guard(&window);
    QPointer<data::RecordSet> set(&rows);
    // The grid is still inside the post that wrote the row: the rows change after it.
    QMetaObject::invokeMethod(
        &window,
        [guard, set, keys, key] {
            if (!guard || !set)
                return;
            guard->guarded([&] {
                // When search() fails or leaves the set closed, the cursor stays where the read
                // put it.
                if (!guard->search() || !set->isActive())
                    return;
                set->locate(keys.join(u';'), key);
            });
        },
        Qt::QueuedConnection);
}

} // namespace qx::modules::equipment
