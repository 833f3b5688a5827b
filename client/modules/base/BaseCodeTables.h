#pragma once

// The code tables of the member: construction types, labour-claim classes and accounts,
// advance-fund classes and accounts, the representative and detail items of the input cover
// sheet, occupation options, the head-office accounts of a site's labour cover sheet, the
// partial-responsibility classes of a site, customer classes and the class of each customer.
// Each window is a CodeTableWindow (CodeTableWindow.h) over its CodeTableDefinition, registered
// by the window class its definition names.

#include "CodeTableWindow.h"

namespace qx::modules::base {

CodeTableDefinition gongTyTable();
CodeTableDefinition nmChTyTable();
CodeTableDefinition nmChItemTable();
CodeTableDefinition junTyTable();
CodeTableDefinition junItemTable();
CodeTableDefinition itemRTable();
CodeTableDefinition itemSTable();
// Occupations are kept by another program of the service; the window only sets their options.
CodeTableDefinition occtTable();
CodeTableDefinition taxItemTable();
CodeTableDefinition bubunTable();
CodeTableDefinition custTyTable();
// Customers are kept by another program of the service; the window gives each its class.
CodeTableDefinition custTable();

} // namespace qx::modules::base
