#pragma once

// The code tables of the member: construction types, labour-claim classes and accounts,
// advance-fund classes and accounts, the representative and detail items of the input cover
// sheet, occupation options, the head-office accounts of a site's labour cover sheet, the
// partial-responsibility classes of a site, customer classes and the class of each customer.
// Each window is a CodeTableWindow (CodeTableWindow.h) stated by its CodeTableSpec.

#include "CodeTableWindow.h"

namespace qx::modules::base {

// The statement of each window, as its constructor uses it.
CodeTableSpec gongTySpec();
CodeTableSpec nmChTySpec();
CodeTableSpec nmChItemSpec();
CodeTableSpec junTySpec();
CodeTableSpec junItemSpec();
CodeTableSpec itemRSpec();
CodeTableSpec itemSSpec();
CodeTableSpec occtSpec();
CodeTableSpec taxItemSpec();
CodeTableSpec bubunSpec();
CodeTableSpec custTySpec();
CodeTableSpec custSpec();

class TfrmBaseGongTy : public CodeTableWindow
{
    Q_OBJECT
public:
    explicit TfrmBaseGongTy(QWidget *parent = nullptr);
};

class TfrmBaseNmChTy : public CodeTableWindow
{
    Q_OBJECT
public:
    explicit TfrmBaseNmChTy(QWidget *parent = nullptr);
};

class TfrmBaseNmChItem : public CodeTableWindow
{
    Q_OBJECT
public:
    explicit TfrmBaseNmChItem(QWidget *parent = nullptr);
};

class TfrmBaseJunTy : public CodeTableWindow
{
    Q_OBJECT
public:
    explicit TfrmBaseJunTy(QWidget *parent = nullptr);
};

class TfrmBaseJunItem : public CodeTableWindow
{
    Q_OBJECT
public:
    explicit TfrmBaseJunItem(QWidget *parent = nullptr);
};

class TfrmBaseItemR : public CodeTableWindow
{
    Q_OBJECT
public:
    explicit TfrmBaseItemR(QWidget *parent = nullptr);
};

class TfrmBaseItemS : public CodeTableWindow
{
    Q_OBJECT
public:
    explicit TfrmBaseItemS(QWidget *parent = nullptr);
};

// Occupations are kept by another program of the service; this window only sets their options,
// one composed insert or update per saved row.
class TfrmBaseOcct : public CodeTableWindow
{
    Q_OBJECT
public:
    explicit TfrmBaseOcct(QWidget *parent = nullptr);

protected:
    void saveRow() override;
    bool writesChangeSet() const override { return false; }
};

class TfrmBaseTaxItem : public CodeTableWindow
{
    Q_OBJECT
public:
    explicit TfrmBaseTaxItem(QWidget *parent = nullptr);
};

class TfrmBaseBubun : public CodeTableWindow
{
    Q_OBJECT
public:
    explicit TfrmBaseBubun(QWidget *parent = nullptr);
};

class TfrmBaseCustTy : public CodeTableWindow
{
    Q_OBJECT
public:
    explicit TfrmBaseCustTy(QWidget *parent = nullptr);
};

// Customers are kept by another program of the service; this window gives each its class. Every
// opening first gives new customers an options row and drops the rows of removed ones.
class TfrmBaseCust : public CodeTableWindow
{
    Q_OBJECT
public:
    explicit TfrmBaseCust(QWidget *parent = nullptr);

    data::RecordSet *cdstSql2 = nullptr;

protected:
    void readPrepare() override;
};

} // namespace qx::modules::base
