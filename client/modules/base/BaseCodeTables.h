#pragma once

// The code tables of the member: construction types, labour-claim classes and accounts,
// advance-fund classes and accounts, the representative and detail items of the input cover
// sheet, occupation options, the head-office accounts of a site's labour cover sheet, the
// partial-responsibility classes of a site, customer classes and the class of each customer.
// Each window is a CodeTableWindow (CodeTableWindow.h) over its CodeTableSpec, registered by the
// spec's window class.

#include "CodeTableWindow.h"

namespace qx::modules::base {

CodeTableSpec gongTySpec();
CodeTableSpec nmChTySpec();
CodeTableSpec nmChItemSpec();
CodeTableSpec junTySpec();
CodeTableSpec junItemSpec();
CodeTableSpec itemRSpec();
CodeTableSpec itemSSpec();
// Occupations are kept by another program of the service; the window only sets their options.
CodeTableSpec occtSpec();
CodeTableSpec taxItemSpec();
CodeTableSpec bubunSpec();
CodeTableSpec custTySpec();
// Customers are kept by another program of the service; the window gives each its class.
CodeTableSpec custSpec();

} // namespace qx::modules::base
