// Reading DBParm, which start-up writes for the connection and both the transaction
// (CommitOnDisconnect) and the server back end (AppName, Host) read.
#include <gtest/gtest.h>

#include "tollmere/database/dbparm.h"

namespace tollmere {
namespace {

TEST(DbParm, ValuesByKey) {
    const std::string startup = "CommitOnDisconnect='No',PacketSize = 2048,AppName = 'Zozeruzozu',Host='收银1'";
    struct Case {
        std::string dbparm;
        const char* key;
        const char* want;
    };
    const Case cases[] = {
        {startup, "CommitOnDisconnect", "No"},
        {startup, "packetsize", "2048"},  // unquoted, blanks around "=" off
        {startup, "APPNAME", "Zozeruzozu"},
        {startup, "Host", "收银1"},
        {startup, "Lock", ""},
        {"", "Host", ""},
        // a key is a whole key: not the end of a longer one, nor text inside another's value
        {"NoCommitOnDisconnect='Yes'", "CommitOnDisconnect", ""},
        {"AppName = 'till, Host=DESK9', Host='DESK2'", "Host", "DESK2"},
        {"AppName = 'till, Host=DESK9', Host='DESK2'", "AppName", "till, Host=DESK9"},
        // a key without "=" has no value, and does not borrow the next item's
        {"CommitOnDisconnect, PacketSize='Yes'", "CommitOnDisconnect", ""},
        {"  Host  =  DESK3  ,AppName=x", "host", "DESK3"},
        {"AppName = ' spaced '", "AppName", " spaced "},  // inside quotes as written
        {"AppName = ''", "AppName", ""},
        {"Host='DESK4", "Host", "DESK4"},  // an unclosed quote runs to the end
    };
    for (const Case& c : cases) EXPECT_EQ(dbparm_value(c.dbparm, c.key), c.want) << c.dbparm << " / " << c.key;
}

}  // namespace
}  // namespace tollmere
