/*
 * Turns the flat site-and-item lines into the GMQ61020 cross table in two passes. The first pass
 * collects sites and items in the order they first appear and sums the amounts under a "site|item"
 * key. The second pass writes one row per site, then the total row. Column kumN holds the amount
 * of items[N-1], whose title is titles[N-1], so the printed headings line up with the columns.
 */
#include "ExpenseReport.h"

#include "RecordSet.h"

#include <QHash>

#include <memory>

namespace qx::modules {

reports::GMQ61020Context ExpenseCrossTable(const data::RecordSet &lines)
{
    QStringList items, titles, sites;
    QHash<QString, QStringList> siteFields; // site -> name, manager
    QHash<QString, Decimal> amounts;        // site + '|' + item
    for (int r = 0; r < lines.recordCount(); ++r) {
        const data::Record line = lines.record(r);
        const QString site = line.value(QStringLiteral("idscode")).toString();
        const QString item = line.value(QStringLiteral("idiscode")).toString();
        if (!items.contains(item)) {
            items << item;
            titles << line.value(QStringLiteral("isname")).toString();
        }
        if (!sites.contains(site)) {
            sites << site;
            // A site's name and manager come from its first line only; later lines of the same
            // site do not change them.
            siteFields.insert(site, {line.value(QStringLiteral("sname")).toString(),
                                     line.fieldByName(QStringLiteral("smanager")).asString()});
        }
        // Repeated lines of the same site and item add up: lines (A, X, 100) and (A, X, 50) give
        // amounts["A|X"] = 150.
        amounts[site + u'|' + item] += line.fieldByName(QStringLiteral("idkumkr")).asDecimal();
    }
    QList<reports::MemoryDataSource::Field> fields{
        {QStringLiteral("idscode"), reports::FieldType::Text},
        {QStringLiteral("sname"), reports::FieldType::Text},
        {QStringLiteral("smanager"), reports::FieldType::Text},
        {QStringLiteral("hap"), reports::FieldType::Number}};
    for (int i = 1; i <= items.size(); ++i)
        fields << reports::MemoryDataSource::Field{QStringLiteral("kum%1").arg(i),
                                                   reports::FieldType::Number};
    auto rows = std::make_shared<reports::MemoryDataSource>(fields);
    QList<Decimal> totals(items.size());
    Decimal grand;
    for (const QString &site : std::as_const(sites)) {
        Decimal hap;
        QVariantList values{site, siteFields[site].value(0), siteFields[site].value(1)};
        QVariantList kums;
        for (int i = 0; i < items.size(); ++i) {
            // A site with no line for an item gets the default Decimal, the same start value the
            // sums use, so its cell and totals stay unchanged.
            const Decimal amount = amounts.value(site + u'|' + items.at(i));
            hap += amount;
            totals[i] += amount;
            kums << QVariant::fromValue(amount);
        }
        grand += hap;
        rows->addRow(values << QVariant::fromValue(hap) << kums);
    }
    // The total row has an empty code and manager, and its "hap" is the sum of every site's "hap".
    QVariantList total{QString(), QStringLiteral("합계"), QString(), QVariant::fromValue(grand)};
    for (const Decimal &t : std::as_const(totals))
        total << QVariant::fromValue(t);
    rows->addRow(total);
    return {titles, rows};
}

} // namespace qx::modules
