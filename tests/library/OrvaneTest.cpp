// The client's configuration: environment variables, the config file, defaults and the
// errors for malformed values.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "library/Orvane.h"
#include "platform/Exceptions.h"

using namespace library;

namespace {

// Runs each test with a clean configuration and puts the environment back afterwards.
class OrvaneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : kVars) {
            const char* v = std::getenv(name);
            saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
            unsetenv(name);
        }
        dir_ = std::filesystem::temp_directory_path() /
               ("orvane-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path WriteConfig(const std::string& text) {
        const auto path = dir_ / "client.conf";
        std::ofstream(path) << text;
        setenv("SALDO_CONFIG", path.c_str(), 1);
        return path;
    }

    static constexpr const char* kVars[] = {"SALDO_SERVER",     "SALDO_DB",      "SALDO_CONFIG",
                                            "XDG_CONFIG_HOME",  "XDG_DATA_HOME", "SALDO_CA",
                                            "SALDO_FINGERPRINT"};
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
    std::filesystem::path dir_;
};

std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const platform::Error& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace

TEST_F(OrvaneTest, DefaultsMatchTheEmbeddedSetup) {
    EXPECT_EQ(WebURL(), "127.0.0.1");
    EXPECT_EQ(WebPort(), kDefaultServerPort);
    EXPECT_EQ(DatabaseURL(), "sqlite:data/saldo.db");
}

TEST_F(OrvaneTest, EnvironmentGivesServerAndDatabase) {
    setenv("SALDO_SERVER", "10.0.0.7:9000", 1);
    setenv("SALDO_DB", "postgresql://saldo@localhost/saldo", 1);
    EXPECT_EQ(WebURL(), "10.0.0.7");
    EXPECT_EQ(WebPort(), 9000);
    EXPECT_EQ(DatabaseURL(), "postgresql://saldo@localhost/saldo");
    setenv("SALDO_DB", "firebird://saldo:senha@db.example/saldo", 1);
    EXPECT_EQ(DatabaseURL(), "firebird://saldo:senha@db.example/saldo");
    setenv("SALDO_SERVER", "[::1]:81", 1);
    EXPECT_EQ(WebURL(), "::1");
    EXPECT_EQ(WebPort(), 81);
    setenv("SALDO_SERVER", "unix:/run/saldo/saldo.sock", 1);
    EXPECT_EQ(WebURL(), "unix:/run/saldo/saldo.sock");
    EXPECT_EQ(WebPort(), 0);
}

TEST_F(OrvaneTest, ServerListsKeepEachEntrysForm) {
    const struct {
        const char* value;
        const char* url;  // what TNetConnection::Host gets
        const char* where;
    } rows[] = {
        {"a:47630,b:47631", "a:47630,b:47631", "a:47630, b:47631"},
        {" a:1 ,\t[::1]:2 , unix:/run/s.sock ", "a:1,[::1]:2,unix:/run/s.sock",
         "a:1, [::1]:2, unix:/run/s.sock"},
    };
    for (const auto& row : rows) {
        setenv("SALDO_SERVER", row.value, 1);
        EXPECT_EQ(WebURL(), row.url) << row.value;
        EXPECT_EQ(WebPort(), 0) << row.value;
        EXPECT_EQ(WebWhere(), row.where) << row.value;
        EXPECT_EQ(ParseServerList(WebURL(), "x").size(), ParseServerList(row.value, "x").size());
    }
    std::string seventeen = "h:1";
    for (int i = 0; i < 16; ++i) seventeen += ",h:1";
    for (const std::string& bad :
         std::vector<std::string>{"a:1,", ",a:1", "a:1,,b:2", "a:1,b", "a:1 b:2", seventeen}) {
        setenv("SALDO_SERVER", bad.c_str(), 1);
        EXPECT_NE(ErrorOf([] { WebURL(); }).find("SALDO_SERVER inválido"), std::string::npos)
            << bad;
    }
    WriteConfig("server = a:1, b\n");
    unsetenv("SALDO_SERVER");
    EXPECT_NE(ErrorOf([] { WebURL(); }).find("client.conf (server) inválido: 'b'"),
              std::string::npos);
}

TEST_F(OrvaneTest, MalformedValuesNameTheirVariable) {
    for (const char* bad : {"localhost", "host:", ":80", "host:0", "host:65536", "host:8o", "a:b:1",
                            "[::1]80", "unix:", "unix:saldo.sock"}) {
        setenv("SALDO_SERVER", bad, 1);
        EXPECT_NE(ErrorOf([] { WebPort(); }).find("SALDO_SERVER"), std::string::npos) << bad;
    }
    unsetenv("SALDO_SERVER");
    for (const char* bad : {"saldo.db", "sqlite:", "mysql://x", "firebird:"}) {
        setenv("SALDO_DB", bad, 1);
        EXPECT_NE(ErrorOf([] { DatabaseURL(); }).find("SALDO_DB"), std::string::npos) << bad;
    }
}

TEST_F(OrvaneTest, ConfigFileSetsWhatTheEnvironmentLeavesOpen) {
    WriteConfig("# client\nserver = example.org:7000\ndb = sqlite:/tmp/x.db\n");
    EXPECT_EQ(WebURL(), "example.org");
    EXPECT_EQ(WebPort(), 7000);
    EXPECT_EQ(DatabaseURL(), "sqlite:/tmp/x.db");
    setenv("SALDO_SERVER", "127.0.0.1:7001", 1);
    EXPECT_EQ(WebPort(), 7001);
    WriteConfig("server = nonsense\n");
    unsetenv("SALDO_SERVER");
    EXPECT_NE(ErrorOf([] { WebPort(); }).find("client.conf (server)"), std::string::npos);
    WriteConfig("just words\n");
    EXPECT_NE(ErrorOf([] { WebPort(); }).find("client.conf, linha 1"), std::string::npos);
}

TEST_F(OrvaneTest, TrustInTheServersCertificateAndWhereTlsMayBeLeftOut) {
    EXPECT_TRUE(CurrentServerTrust().Empty());
    const auto config = WriteConfig("ca = tls/ca.pem\nfingerprint = AB:CD\n");
    EXPECT_EQ(CurrentServerTrust().authorityFile, (config.parent_path() / "tls/ca.pem").string());
    EXPECT_EQ(CurrentServerTrust().fingerprint, "AB:CD");
    setenv("SALDO_CA", "/etc/saldo/ca.pem", 1);
    EXPECT_EQ(CurrentServerTrust().authorityFile, "/etc/saldo/ca.pem");
    for (const char* host : {"localhost", "127.0.0.1", "127.1.2.3", "::1"})
        EXPECT_TRUE(IsLoopbackHost(host)) << host;
    for (const char* host : {"10.0.0.7", "saldo.example", "::", "128.0.0.1", "localhost.example"})
        EXPECT_FALSE(IsLoopbackHost(host)) << host;
}

TEST_F(OrvaneTest, LedgerAccountPictureKeepsItsDots) {
    EXPECT_EQ(DBPict(kPictContaContabil), "0.0.0.00.0000;1;_");
    EXPECT_EQ(DBPict(99), "");
}
