/*
 * Holds the run's single Session, created on the first call to current() and kept until exit.
 */
#include "Session.h"

namespace qx::app {

Session &Session::current()
{
    static Session session;
    return session;
}

} // namespace qx::app
