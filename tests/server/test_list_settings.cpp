// The one member-wide setting of the management attendance list (gmnmconfig.ncbigo1, the
// outsourcing company whose staff it lists) against direct commands: a head-office user with
// read/write right on the list writes that column, and adds the member's settings row when
// there is none, without the administrator's check; every other column, a deletion, another
// member's row, a read-only user, a user bound to a site and the administrator are refused, by
// Execute and by a data-modifying WITH of a read alike.
#include "DemoServers.h"

#include <gtest/gtest.h>

using namespace qx::test;

namespace {

class ListSettings : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        servers = new DemoServers();
        db = servers->super().release();
        // CHOIMJ reads the list and may not change it.
        db->query("delete from menulimit where puser_puid = 'CHOIMJ' and mncode = 'GmBeList'");
        db->query("insert into menulimit (puser_member_mid, puser_program_prgcode, puser_puid, "
                  "mncode, mnlimit) values ('QVDEMO', '61', 'CHOIMJ', 'GmBeList', '1')");
        logins = new DemoLogins(*servers, {"PARKJS", "CHOIMJ", "LEESH", "ADMIN"});
    }
    static void TearDownTestSuite()
    {
        delete logins;
        delete db;
        delete servers;
    }
    void SetUp() override
    {
        db->query("delete from gmnmconfig where member_mid <> 'QVDEMO'");
        db->query("update gmnmconfig set ncbigo1 = 'H001', ncoutmonth = '12'");
    }

    static std::string setting()
    {
        return db->scalar("select coalesce(string_agg(member_mid || '|' || coalesce(ncbigo1, "
                          "'<null>') || '|' || coalesce(ncoutmonth, '<null>'), ';' order by "
                          "member_mid), '') from gmnmconfig");
    }

    static grpc::Status execute(const std::string &user, const std::string &sql)
    {
        return logins->as(user).execute({{sql, {}}});
    }

    static inline DemoServers *servers = nullptr;
    static inline DemoLogins *logins = nullptr;
    static inline qx::db::PgConn *db = nullptr;
};

TEST_F(ListSettings, HeadOfficeWritesTheCompanyAlone)
{
    pb::ExecuteResponse resp;
    grpc::Status st = logins->as("PARKJS").execute(
        {{"update gmnmconfig set ncbigo1 = 'T001' where member_mid = 'QVDEMO'", {}}}, &resp);
    ASSERT_TRUE(st.ok()) << st.error_message();
    ASSERT_EQ(resp.rows_affected_size(), 1);
    EXPECT_EQ(resp.rows_affected(0), 1);
    EXPECT_EQ(setting(), "QVDEMO|T001|12");

    // A member without its settings row gets one with the company and nothing else.
    db->query("delete from gmnmconfig");
    st = execute("PARKJS", "insert into gmnmconfig (member_mid, ncbigo1) values ('QVDEMO', 'H001')");
    ASSERT_TRUE(st.ok()) << st.error_message();
    EXPECT_EQ(setting(), "QVDEMO|H001|<null>");
    db->query("update gmnmconfig set ncoutmonth = '12'");
}

TEST_F(ListSettings, EverythingElseIsRefused)
{
    struct Case
    {
        const char *name, *user, *sql, *sqlstate, *fragment;
    };
    const Case cases[] = {
        {"another column", "PARKJS", "update gmnmconfig set ncoutmonth = '6'", "QX032",
         "관리자 확인"},
        {"the company with another column", "PARKJS",
         "update gmnmconfig set ncbigo1 = 'T001', ncoutmonth = '6'", "QX032", "관리자 확인"},
        {"the settings row deleted", "PARKJS", "delete from gmnmconfig", "QX032", "관리자 확인"},
        {"a settings row with more than the company", "PARKJS",
         "insert into gmnmconfig (member_mid, ncbigo1, ncoutmonth) values ('QVDEMO', 'T001', "
         "'6') on conflict (member_mid) do nothing",
         "QX032", "관리자 확인"},
        {"another member's settings row", "PARKJS",
         "insert into gmnmconfig (member_mid, ncbigo1) values ('QVSECOND', 'T001')", "QX032",
         "관리자 확인"},
        {"a read-only user", "CHOIMJ", "update gmnmconfig set ncbigo1 = 'T001'", "QX031",
         "관리 출/퇴근 List"},
        {"a user bound to a site", "LEESH", "update gmnmconfig set ncbigo1 = 'T001'", "QX031",
         "본사 사용자만"},
        {"the administrator", "ADMIN", "update gmnmconfig set ncbigo1 = 'T001'", "QX031",
         "관리자는"},
    };
    const std::string before = setting();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " (" + c.user + "): " + c.sql);
        grpc::Status st = execute(c.user, c.sql);
        EXPECT_FALSE(st.ok());
        EXPECT_EQ(st.error_code(), grpc::StatusCode::PERMISSION_DENIED) << st.error_message();
        EXPECT_EQ(errorOf(st).sqlstate(), c.sqlstate) << st.error_message();
        EXPECT_NE(st.error_message().find(c.fragment), std::string::npos) << st.error_message();
        const std::string sql = c.sql;
        if (sql.find("on conflict") == std::string::npos) {
            auto r = logins->as(c.user).read("with w as (" + sql + " returning 1) "
                                              "select count(*) from w");
            EXPECT_FALSE(r.status.ok());
        }
        EXPECT_EQ(setting(), before);
    }
}

TEST_F(ListSettings, TheListsTablesAreInTheRightsMap)
{
    // Every table the list reads or writes is named for its menu item; the setting is written.
    EXPECT_EQ(db->scalar("select string_agg(table_name || ':' || writes, ',' order by "
                         "table_name) from qx_guard.menu_table where menucode = 'GmBeList' and "
                         "table_name in ('gmnmconfig', 'beday', 'labor')"),
              "beday:false,gmnmconfig:true,labor:false");
    EXPECT_EQ(db->scalar("select count(*) from qx_guard.menu_table where menucode in "
                         "('GmExeInput', 'GmNmGian') and writes"),
              "0");
}

} // namespace
