#include "Connection.h"
#include "DataErrors.h"

#include <gtest/gtest.h>

using namespace qx::data;

TEST(ConnectionSetup, PlainTextOnlyToLoopbackAndAddressesParse)
{
    struct Case
    {
        const char *address, *host;
        int port;
        bool tls;
    };
    const Case cases[] = {
        {"127.0.0.1:216", "127.0.0.1", 216, false},
        {"localhost:216", "localhost", 216, false},
        {"[::1]:211", "::1", 211, false},
        {"10.1.2.3:216", "10.1.2.3", 216, true},
        {"erp.example.com:216", "erp.example.com", 216, true},
    };
    for (const Case &c : cases) {
        Connection conn;
        conn.setAddress(c.address);
        EXPECT_EQ(conn.host(), c.host) << c.address;
        EXPECT_EQ(conn.port(), c.port) << c.address;
        EXPECT_EQ(conn.usesTls(), c.tls) << c.address;
    }
    Connection ipv6;
    ipv6.setAddress("[::1]:211");
    EXPECT_EQ(ipv6.address(), "[::1]:211");
    Connection bad;
    EXPECT_THROW(bad.setAddress("no-port"), DataError);
}

TEST(ConnectionSetup, ErrorsTellALostConnectionFromARefusal)
{
    EXPECT_TRUE(isConnectionLost(ConnectionLostError("gone")));
    EXPECT_TRUE(isConnectionLost(SessionExpiredError("expired")));
    EXPECT_FALSE(isConnectionLost(RemoteError("duplicate key", "Key (a)=(1) already exists.",
                                              "23505")));
    EXPECT_FALSE(isConnectionLost(std::runtime_error("other")));
    EXPECT_TRUE(RemoteError("x", "", "23505").isDuplicateKey());
    EXPECT_TRUE(RemoteError("Key (a)=(1) already exists.").isDuplicateKey());
    EXPECT_FALSE(RemoteError("value too long", "", "22001").isDuplicateKey());

    // Without an address there is nothing to reach: the same kind as a server that is gone.
    Connection unset;
    EXPECT_THROW(unset.keepAlive(), ConnectionLostError);
}
