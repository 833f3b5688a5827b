#include "Session.h"

namespace qx::app {

Session &Session::current()
{
    static Session session;
    return session;
}

void Session::clear()
{
    const QString keepToday = today;
    *this = Session();
    today = keepToday;
}

} // namespace qx::app
