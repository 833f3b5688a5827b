/*
 * Checks how a Connection takes an address apart and picks TLS, and how the client sorts and words
 * database errors. Connection cases expect plain text only for loopback names, so private network
 * addresses still get TLS. Error cases expect lost or expired sessions to be told apart from
 * server refusals, and a duplicate key to be spotted by SQLSTATE or by its message. A RemoteError
 * and a RowError built from the same message, detail and SQLSTATE must give the same user text, so
 * thrown errors and per-row failures read alike.
 */
#include "Connection.h"
#include "DataErrors.h"
#include "RecordSet.h"

#include <gtest/gtest.h>

using namespace qx::data;

TEST(ConnectionSetup, PlainTextOnlyToLoopbackAndAddressesParse)
{
    // One address with the host, port and TLS flag that setAddress is expected to derive from it.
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
        // A fresh Connection for each case, so no host or port set by an earlier case can satisfy
        // a later one.
        Connection conn;
        conn.setAddress(c.address);
        // Streaming the address into the failure message names the failing case in the loop.
        EXPECT_EQ(conn.host(), c.host) << c.address;
        EXPECT_EQ(conn.port(), c.port) << c.address;
        EXPECT_EQ(conn.usesTls(), c.tls) << c.address;
    }
    Connection ipv6;
    ipv6.setAddress("[::1]:211");
    // host() drops the IPv6 brackets, but address() must give them back so the port stays
    // separable.
    EXPECT_EQ(ipv6.address(), "[::1]:211");
    Connection bad;
    // With no ":port" part the address is refused rather than given a default port.
    EXPECT_THROW(bad.setAddress("no-port"), DataError);
}

TEST(ConnectionSetup, ErrorsTellALostConnectionFromARefusal)
{
    EXPECT_TRUE(isConnectionLost(ConnectionLostError("gone")));
    EXPECT_TRUE(isConnectionLost(SessionExpiredError("expired")));
    EXPECT_FALSE(isConnectionLost(RemoteError("duplicate key", "Key (a)=(1) already exists.",
                                              "23505")));
    // A foreign exception that is not one of the data errors counts as not lost.
    EXPECT_FALSE(isConnectionLost(std::runtime_error("other")));
    EXPECT_TRUE(RemoteError("x", "", "23505").isDuplicateKey());
    // With only a message and no SQLSTATE, the "already exists" text alone marks a duplicate key.
    EXPECT_TRUE(RemoteError("Key (a)=(1) already exists.").isDuplicateKey());
    EXPECT_FALSE(RemoteError("value too long", "", "22001").isDuplicateKey());

    // Without an address there is nothing to reach: the same kind as a server that is gone.
    Connection unset;
    EXPECT_THROW(unset.keepAlive(), ConnectionLostError);
}

TEST(ConnectionSetup, RefusalsReachTheUserInKoreanWithTheServersDetail)
{
    struct Case
    {
        // starts is the required prefix of the user text; keeps is the server's wording, which
        // must appear somewhere after it.
        const char *message, *detail, *sqlstate, *starts, *keeps;
    };
    const Case cases[] = {
        // The database's English: its meaning first, then the server's detail or message.
        {"duplicate key value violates unique constraint \"sitetype_pkey\"",
         "Key (member_mid, stycode)=(QVDEMO, 01) already exists.", "23505",
         "이미 등록된 코드(키)입니다.", "Key (member_mid, stycode)=(QVDEMO, 01) already exists."},
        {"value too long for type character varying(2)", "", "22001", "입력한 값이 너무 깁니다.",
         "value too long for type character varying(2)"},
        {"something unforeseen", "", "XX000", "서버에서 작업이 거부되었습니다.",
         "something unforeseen"},
        // The server's own Korean stays as it is, with its detail.
        {"'공사유형관리' 메뉴의 저장 권한이 없습니다.", "sitetype: no read/write right", "QX031",
         "'공사유형관리' 메뉴의 저장 권한이 없습니다.", "sitetype: no read/write right"},
    };
    for (const Case &c : cases) {
        // fromUtf8 is used because the Korean literals are UTF-8 bytes in the source.
        const RemoteError error(QString::fromUtf8(c.message), QString::fromUtf8(c.detail),
                                QString::fromUtf8(c.sqlstate));
        const QString text = error.text();
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.starts))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.keeps))) << text.toStdString();
        // A RowError filled field by field from the same three values must render exactly the same
        // text as the thrown error.
        RowError row;
        row.failed = true;
        row.message = QString::fromUtf8(c.message);
        row.detail = QString::fromUtf8(c.detail);
        row.sqlstate = QString::fromUtf8(c.sqlstate);
        EXPECT_EQ(row.text(), text);
    }
}
