#pragma once

// How a layout reads its own rows. Most layouts print what the opening window hands over; a few
// (the meal statements, the site input comparison) read further rows themselves: the chosen
// tables, a master row per group, the site's row. They do it once, before the engine lays the
// report out, through the connection the window passes in ReportArguments::access:
//
//     L.hooks.prepare = [](ReportPreparation &p) {
//         const DataSourcePtr site =
//             p.read("dstpGmBuDemFind1", Sql("select * from site where scode = :site")
//                                            .bind("site", p.param("site.code")));
//         if (!site)
//             return false;             // nothing to print
//         p.addSource("siteRow", site);
//         return true;
//     };
//
// The engine never talks to a server itself; the frame adapts the window's connection.

#include "ReportDataSource.h"

#include <QHash>
#include <QString>
#include <QVariantHash>

namespace qx::data {
class Sql;
}

namespace qx::reports {

class ReportDataAccess
{
public:
    virtual ~ReportDataAccess() = default;
    // The rows the command reads through the provider, in the command's order; nullptr when the
    // read failed (the connection reports the failure its own way).
    virtual DataSourcePtr read(const QString &provider, const data::Sql &command) = 0;
};

// What the preparation step of a layout sees and may change: the window's values, the sources
// handed over, and the connection. Sources it adds are printed like the handed-over ones.
class ReportPreparation
{
public:
    ReportPreparation(ReportDataAccess *access, const QVariantHash &params, DataSourcePtr &data,
                      QHash<QString, DataSourcePtr> &sources)
        : m_access(access), m_params(params), m_data(data), m_sources(sources)
    {
    }

    bool canRead() const { return m_access != nullptr; }
    // nullptr without a connection or when the read failed.
    DataSourcePtr read(const QString &provider, const data::Sql &command) const
    {
        return m_access ? m_access->read(provider, command) : nullptr;
    }
    QVariant param(const QString &name) const { return m_params.value(name); }
    const QVariantHash &params() const { return m_params; }

    DataSourcePtr data() const { return m_data; }
    void setData(DataSourcePtr rows) { m_data = std::move(rows); }
    DataSourcePtr source(const QString &name) const { return m_sources.value(name); }
    void addSource(const QString &name, DataSourcePtr rows) { m_sources.insert(name, rows); }

private:
    ReportDataAccess *m_access;
    const QVariantHash &m_params;
    DataSourcePtr &m_data;
    QHash<QString, DataSourcePtr> &m_sources;
};

} // namespace qx::reports
