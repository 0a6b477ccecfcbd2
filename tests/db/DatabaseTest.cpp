// The database layer on each backend: opening by URL, the look-up helpers, the screen's look-up
// texts against the demonstration data, binding of named parameters, schema and data loading.
#include <gtest/gtest.h>

#include <soci/soci.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "db/Connection.h"
#include "db/ConnectionPool.h"
#include "db/CreateDatabase.h"
#include "db/DbError.h"
#include "db/DemoData.h"
#include "db/RedactedUrl.h"
#include "db/Schema.h"
#include "db/detail/Firebird.h"
#include "db/detail/FirebirdUrl.h"
#include "support/TestDatabase.h"

namespace {

using db::Connection;
using db::Params;
using testsupport::TestDatabase;

class DatabaseTest : public testsupport::PopulatedDatabaseTest {
  protected:
    // What a SELECT of constants needs after its select list on this backend.
    std::string FromNothing() const { return GetParam() == "firebird" ? " FROM RDB$DATABASE" : ""; }

    std::vector<std::string> Column(const db::QueryResult& result, const std::string& name) {
        std::vector<std::string> values;
        const std::size_t index = result.Column(name);
        for (const auto& row : result.rows) values.push_back(row[index].value_or("<null>"));
        return values;
    }
};

// The texts exactly as the screen's queries hold them.
const char* const kCompanyText =
    "SELECT CDEMPRESA, NMEMPRESA FROM EMPRESA "
    "WHERE (CDEMPRESA = :P_CDEMPRESA OR :P_TCDEMPRESA = 'T') ORDER BY CDEMPRESA";
const char* const kAccountText =
    "SELECT CDCONTCTBL,   CDCONTREDU,\n       NMCONTCTBL,   CDRATEIO,\n"
    "       CDNVCONTCTBL, IDTIPOCONT,\n       IDCONTCCUS,   IDTIPOCOME, IDTIPOCOME IDLANCCOME\n"
    "  FROM CONTCTBL\n WHERE IDTIPOCONT = 'A'\n   AND IDTIPOCOME IS NOT NULL\n"
    " ORDER BY CDCONTCTBL, CDNVCONTCTBL";
const char* const kSupplierText =
    "SELECT CDFORNECED, IDTPIJURFORN, NRINSJURFORN, NMRAZSOCFORN\n"
    "  FROM FORNECEDOR, PARAM(:CDFORNECED) CDFORNECED, PARAM(:NRINSJURFORN) NRINSJURFORN\n"
    " WHERE CDFORNECED   = NVLSTR(CDFORNECED.PARAM, CDFORNECED)\n"
    "   AND NRINSJURFORN = NVLSTR(NRINSJURFORN.PARAM, NRINSJURFORN)\n"
    " ORDER BY NRINSJURFORN";
const char* const kClientText =
    "SELECT CDCLIENTE, IDTPIJURCLIE, NRINSJURCLIE, NMRAZSOCCLIE\n"
    "  FROM CLIENTE, PARAM(:CDCLIENTE) CDCLIENTE, PARAM(:NRINSJURCLIE) NRINSJURCLIE\n"
    " WHERE CDCLIENTE    = NVLSTR(CDCLIENTE.PARAM, CDCLIENTE)\n"
    "   AND NRINSJURCLIE = NVLSTR(NRINSJURCLIE.PARAM, NRINSJURCLIE)\n"
    " ORDER BY NRINSJURCLIE\n ";
const char* const kBankText =
    "SELECT CONTCORR.CDBANCO,\n       CONTCORR.CDAGENCIA,\n       CONTCORR.CDCONTCORR,\n"
    "       CONTCORR.DSCONTCORR,\n       CONTCORR.CDREDUCONT,\n       BANCO.NMBANCO\n"
    "FROM CONTCORR, BANCO\n"
    "WHERE (CONTCORR.CDREDUCONT = :P_CDREDUCONT OR :P_TCDREDUCONT = 'T') AND\n"
    "   (CONTCORR.CDBANCO = BANCO.CDBANCO)\n"
    "ORDER BY CONTCORR.CDBANCO, CONTCORR.CDAGENCIA, CONTCORR.CDCONTCORR";

TEST_P(DatabaseTest, HelpersReturnTheirArgumentAndCoalesceNulls) {
    EXPECT_EQ(connection_->DialectName(), GetParam());
    auto r = connection_->Select("SELECT X.PARAM FROM PARAM(:V) X", {{"V", "abc"}});
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.columns, std::vector<std::string>{"PARAM"});
    EXPECT_EQ(r.rows[0][0], "abc");
    r = connection_->Select("SELECT X.PARAM FROM PARAM(:V) X", {{"V", std::nullopt}});
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_FALSE(r.rows[0][0].has_value());
    r = connection_->Select(
        "SELECT NVLSTR(:A, 'b') AS A1, NVLSTR(:N, 'b') AS A2, NVL(:N, 'c') AS A3" + FromNothing(),
        {{"A", "a"}, {"N", std::nullopt}});
    EXPECT_EQ(r.rows[0][0], "a");
    EXPECT_EQ(r.rows[0][1], "b");
    EXPECT_EQ(r.rows[0][2], "c");
}

TEST_P(DatabaseTest, CompanyTextFindsOneOrAllCompanies) {
    auto one = connection_->Select(kCompanyText, {{"P_CDEMPRESA", "02"}, {"P_TCDEMPRESA", ""}});
    EXPECT_EQ(one.columns, (std::vector<std::string>{"CDEMPRESA", "NMEMPRESA"}));
    EXPECT_EQ(Column(one, "NMEMPRESA"), std::vector<std::string>{"Distribuidora Serra Azul S.A."});
    auto all = connection_->Select(kCompanyText, {{"p_cdempresa", ""}, {"p_tcdempresa", "T"}});
    EXPECT_EQ(Column(all, "CDEMPRESA"), (std::vector<std::string>{"01", "02", "03"}));
    auto none = connection_->Select(kCompanyText, {{"P_CDEMPRESA", "9"}, {"P_TCDEMPRESA", ""}});
    EXPECT_TRUE(none.rows.empty());
}

TEST_P(DatabaseTest, AccountTextListsAnalyticCommercialAccountsInCodeOrder) {
    auto r = connection_->Select(kAccountText);
    const auto codes = Column(r, "CDCONTCTBL");
    EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
    EXPECT_EQ(codes.size(), 8u);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "1.1.1.01.0001"), 0);  // no commercial type
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "2.1.1"), 0);          // synthetic
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "2.1.1.02.0001.001"), 1);
    EXPECT_EQ(Column(r, "IDLANCCOME"), Column(r, "IDTIPOCOME"));
}

TEST_P(DatabaseTest, SupplierAndClientTextsListAllWithANumberAndFilterByParameters) {
    auto all = connection_->Select(kSupplierText,
                                   {{"CDFORNECED", std::nullopt}, {"NRINSJURFORN", std::nullopt}});
    EXPECT_EQ(all.columns, (std::vector<std::string>{"CDFORNECED", "IDTPIJURFORN", "NRINSJURFORN",
                                                     "NMRAZSOCFORN"}));
    const auto codes = Column(all, "CDFORNECED");
    EXPECT_EQ(codes.size(), 9u);  // the supplier without a number matches nothing
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "000006"), 0);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "000005"), 1);  // inactive, still listed
    const auto numbers = Column(all, "NRINSJURFORN");
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));

    auto one = connection_->Select(kSupplierText,
                                   {{"CDFORNECED", "000003"}, {"NRINSJURFORN", std::nullopt}});
    EXPECT_EQ(Column(one, "NMRAZSOCFORN"),
              std::vector<std::string>{"Transportadora Rápido Sul S.A."});
    auto byNumber = connection_->Select(
        kSupplierText, {{"CDFORNECED", std::nullopt}, {"NRINSJURFORN", "123.456.789-09"}});
    EXPECT_EQ(Column(byNumber, "CDFORNECED"), std::vector<std::string>{"000004"});

    auto clients = connection_->Select(
        kClientText, {{"CDCLIENTE", std::nullopt}, {"NRINSJURCLIE", std::nullopt}});
    EXPECT_EQ(Column(clients, "CDCLIENTE").size(), 9u);
}

TEST_P(DatabaseTest, BankTextJoinsEveryCurrentAccountWithItsBank) {
    auto r =
        connection_->Select(kBankText, {{"P_CDREDUCONT", std::nullopt}, {"P_TCDREDUCONT", "T"}});
    EXPECT_EQ(r.columns, (std::vector<std::string>{"CDBANCO", "CDAGENCIA", "CDCONTCORR",
                                                   "DSCONTCORR", "CDREDUCONT", "NMBANCO"}));
    EXPECT_EQ(r.rows.size(), 6u);
    EXPECT_EQ(r.rows[0][r.Column("NMBANCO")], "Banco do Brasil S.A.");
    auto one = connection_->Select(kBankText, {{"P_CDREDUCONT", "003"}, {"P_TCDREDUCONT", ""}});
    EXPECT_EQ(Column(one, "NMBANCO"), std::vector<std::string>{"Caixa Econômica Federal"});
}

TEST_P(DatabaseTest, ValuesAreBoundNeverSpliced) {
    const std::string hostile = "01' OR '1'='1";
    auto r = connection_->Select(kCompanyText, {{"P_CDEMPRESA", hostile}, {"P_TCDEMPRESA", ""}});
    EXPECT_TRUE(r.rows.empty());
    // A colon inside a quoted text is no parameter; a name used twice is bound twice.
    r = connection_->Select("SELECT ':X' AS A, :Y AS B, :Y AS C" + FromNothing(), {{"Y", "y"}});
    EXPECT_EQ(r.rows[0][0], ":X");
    EXPECT_EQ(r.rows[0][1], "y");
    EXPECT_EQ(r.rows[0][2], "y");
    EXPECT_THROW(connection_->Select("SELECT :MISSING AS A" + FromNothing()), db::DbError);
    EXPECT_THROW(connection_->Select("SELECT * FROM NO_SUCH_TABLE"), db::DbError);
}

TEST_P(DatabaseTest, SchemaAndDemoDataCanBeAppliedAgain) {
    db::CreateSchema(*connection_);
    EXPECT_FALSE(db::LoadDemoData(*connection_));
    auto r = connection_->Select("SELECT COUNT(*) AS N FROM EMPRESA");
    EXPECT_EQ(r.rows[0][0], "3");
    // Servers starting side by side on one PostgreSQL database create the schema in turn.
    if (GetParam() != "postgresql") return;
    for (int round = 0; round < 5; ++round) {
        std::vector<std::thread> starts;
        std::atomic<int> failures{0};
        for (int i = 0; i < 2; ++i) {
            starts.emplace_back([&] {
                try {
                    db::CreateSchema(*Connection::Open(database_->Url()));
                } catch (const db::DbError&) {
                    ++failures;
                }
            });
        }
        for (auto& start : starts) start.join();
        EXPECT_EQ(failures, 0) << "round " << round;
    }
}

TEST_P(DatabaseTest, LedgerCoversEveryMonthAndEveryImplantedTotal) {
    auto months = connection_->Select(
        "SELECT COUNT(DISTINCT DTSALDO) AS N FROM SALDCTBL WHERE CDEMPRESA = :C", {{"C", "01"}});
    EXPECT_EQ(months.rows[0][0], "48");
    // Implanted totals within their ledger balance, with the ledger's sign.
    auto bad = connection_->Select(
        "SELECT S.CDEMPRESA FROM SALDCTBL L JOIN (SELECT CDEMPRESA, CDCONTCTBL, DTIMPSALDO,"
        " SUM(VRIMPSALDO) AS T FROM SALDCOME WHERE TIPSALDO = 'S'"
        " GROUP BY CDEMPRESA, CDCONTCTBL, DTIMPSALDO) S ON S.CDEMPRESA = L.CDEMPRESA AND"
        " S.CDCONTCTBL = L.CDCONTCTBL AND S.DTIMPSALDO = L.DTSALDO"
        " WHERE NOT ((L.VRSALDO >= 0 AND S.T >= 0 AND S.T <= L.VRSALDO) OR"
        "            (L.VRSALDO < 0 AND S.T <= 0 AND S.T >= L.VRSALDO))");
    EXPECT_TRUE(bad.rows.empty());
    auto kinds = connection_->Select(
        "SELECT IDSALDCOME, TIPSALDO, COUNT(*) AS N FROM SALDCOME GROUP BY IDSALDCOME, TIPSALDO");
    EXPECT_EQ(kinds.rows.size(), 6u);  // implanted and not implanted rows of every kind
}

TEST_P(DatabaseTest, ScaleCompanyHoldsTheRequestedRows) {
    db::LoadScaleCompany(*connection_, "98", "Empresa de Teste", 1000);
    auto r = connection_->Select("SELECT COUNT(*) AS N FROM SALDCOME WHERE CDEMPRESA = '98'");
    EXPECT_EQ(r.rows[0][0], "1000");
    // With its implanted totals (which PostgreSQL adds at the end of the load).
    const auto sum = [&](const std::string& sql) { return *connection_->Select(sql).rows[0][0]; };
    EXPECT_EQ(sum("SELECT SUM(VRIMPTOTAL) AS T FROM SALDTOTA WHERE CDEMPRESA = '98'"),
              sum("SELECT SUM(VRIMPSALDO) AS T FROM SALDCOME WHERE CDEMPRESA = '98'"
                  " AND TIPSALDO = 'S'"));
    db::LoadScaleCompany(*connection_, "97", "Outra Empresa de Teste", 10);  // reuses suppliers
    r = connection_->Select("SELECT COUNT(*) AS N FROM SALDCOME WHERE CDEMPRESA = '97'");
    EXPECT_EQ(r.rows[0][0], "10");
}

// Statements outside a write see what other connections committed before them, and a write
// not committed leaves nothing behind. (Firebird would otherwise keep the snapshot of a
// connection's first statement for good.)
TEST_P(DatabaseTest, ReadsSeeOtherConnectionsCommitsAndUncommittedWritesVanish) {
    const auto banks = [](Connection& c) {
        return *c.Select("SELECT COUNT(*) AS N FROM BANCO").rows.at(0).at(0);
    };
    EXPECT_EQ(banks(*connection_), "4");
    auto other = Connection::Open(database_->Url());
    other->Execute("INSERT INTO BANCO (CDBANCO, NMBANCO) VALUES (:C, :N)",
                   {{"C", "748"}, {"N", "Banco Cooperativo Sicredi S.A."}});
    EXPECT_EQ(banks(*connection_), "5");
    {
        db::WriteTransaction transaction(*other);
        other->Execute("DELETE FROM BANCO WHERE CDBANCO = :C", {{"C", "748"}});
        EXPECT_EQ(banks(*other), "4");
        EXPECT_EQ(banks(*connection_), "5");
    }
    EXPECT_EQ(banks(*other), "5");
    // Direct use of the session, as the demonstration data makes, does not pin later reads.
    int direct = 0;
    connection_->Session() << "SELECT COUNT(*) FROM BANCO", soci::into(direct);
    EXPECT_EQ(direct, 5);
    other->Execute("DELETE FROM BANCO WHERE CDBANCO = :C", {{"C", "748"}});
    EXPECT_EQ(banks(*connection_), "4");
}

// Text parameters compared with shorter columns, dates and numbers behave alike everywhere.
TEST_P(DatabaseTest, ParametersMatchByValueWhateverTheColumnsTypeOrSize) {
    EXPECT_TRUE(
        connection_
            ->Select(kCompanyText, {{"P_CDEMPRESA", std::string(50, '0')}, {"P_TCDEMPRESA", "TT"}})
            .rows.empty());
    EXPECT_TRUE(connection_->Select(kBankText, {{"P_CDREDUCONT", "0030"}, {"P_TCDREDUCONT", ""}})
                    .rows.empty());
    const auto ledger = connection_->Select(
        "SELECT CAST(DTSALDO AS CHAR(10)) AS D FROM SALDCTBL"
        " WHERE CDEMPRESA = :C AND DTSALDO = :D AND VRSALDO <> :V ORDER BY CDCONTCTBL",
        {{"C", "01"}, {"D", "2024-01-31"}, {"V", "0"}});
    EXPECT_EQ(Column(ledger, "D"), std::vector<std::string>(7, "2024-01-31"));
    if (GetParam() == "firebird") {
        try {
            connection_->Select(kCompanyText,
                                {{"P_CDEMPRESA", std::string(1001, 'x')}, {"P_TCDEMPRESA", ""}});
            FAIL() << "an overlong value was taken";
        } catch (const db::DbError& e) {
            EXPECT_NE(std::string(e.what()).find(":P_CDEMPRESA passa de 1000 caracteres"),
                      std::string::npos)
                << e.what();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, DatabaseTest, testsupport::Backends(), testsupport::BackendName);

TEST(SqliteConnectionTest, UsesWalAndFullSynchronous) {
    TestDatabase database("sqlite");
    auto connection = Connection::Open(database.Url());
    EXPECT_EQ(connection->Select("PRAGMA journal_mode").rows[0][0], "wal");
    EXPECT_EQ(connection->Select("PRAGMA synchronous").rows[0][0], "2");
}

// A failure that discards one connection (the database server lost, a failover) replaces the
// idle ones too, which lead to the same lost server. A TEMP table lives on one connection only.
TEST(ConnectionPoolTest, ADiscardedConnectionTakesTheIdleOnesWithIt) {
    TestDatabase database("sqlite");
    db::ConnectionPool pool(database.Url(), 2);
    {
        auto failed = pool.Acquire();
        {
            auto marked = pool.Acquire();
            marked->Execute("CREATE TEMP TABLE MARCA (X INTEGER)");
        }
        failed.Discard();
    }
    for (int i = 0; i < 2; ++i) {
        auto lease = pool.Acquire();
        EXPECT_EQ(lease->Select("SELECT COUNT(*) FROM sqlite_temp_master").rows[0][0], "0");
    }
}

TEST(ConnectionTest, BadUrlsGiveAClearError) {
    try {
        Connection::Open("mysql://x");
        FAIL();
    } catch (const db::DbError& e) {
        EXPECT_NE(std::string(e.what()).find("não reconhecido"), std::string::npos);
    }
    try {
        Connection::Open("postgresql://host=127.0.0.1 port=1 password=segredo connect_timeout=2");
        FAIL();
    } catch (const db::DbError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("Não foi possível abrir"), std::string::npos);
        EXPECT_EQ(message.find("segredo"), std::string::npos);
    }
    EXPECT_THROW(Connection::Open("sqlite:/nonexistent/dir/x.db"), db::DbError);
}

TEST(ConnectionTest, PasswordsAreBlankedOutOfShownUrls) {
    EXPECT_EQ(db::RedactedUrl("firebird://saldo:s3nha@db:3050/saldo"),
              "firebird://saldo:***@db:3050/saldo");
    EXPECT_EQ(db::RedactedUrl("postgresql://host=x password=s3nha dbname=y"),
              "postgresql://host=x password=*** dbname=y");
    EXPECT_EQ(db::RedactedUrl("postgresql://u:s3nha@x/y"), "postgresql://u:***@x/y");
    EXPECT_EQ(db::RedactedUrl("firebird:/var/lib/saldo/saldo.fdb"),
              "firebird:/var/lib/saldo/saldo.fdb");
}

TEST(FirebirdUrlTest, EmbeddedFilesAndServersWithTheirParts) {
    struct Case {
        const char* url;
        const char* service;
        const char* user;
        const char* password;
        bool embedded;
    };
    const Case cases[] = {
        {"firebird:/var/lib/saldo/saldo.fdb", "/var/lib/saldo/saldo.fdb", "SYSDBA", "", true},
        {"firebird://saldo:s%40gr%3Ado@db.example:3051/saldo", "db.example/3051:saldo", "saldo",
         "s@gr:do", false},
        {"firebird://SYSDBA:x@127.0.0.1//srv/data/saldo.fdb", "127.0.0.1:/srv/data/saldo.fdb",
         "SYSDBA", "x", false},
        {"firebird://db/saldo", "db:saldo", "", "", false},
    };
    for (const Case& c : cases) {
        const auto target = db::detail::ParseFirebirdUrl(c.url);
        EXPECT_EQ(target.service, c.service) << c.url;
        EXPECT_EQ(target.user, c.user) << c.url;
        EXPECT_EQ(target.password, c.password) << c.url;
        EXPECT_EQ(target.embedded, c.embedded) << c.url;
    }
    const auto relative = db::detail::ParseFirebirdUrl("firebird:data/saldo.fdb");
    EXPECT_EQ(relative.service, (std::filesystem::current_path() / "data/saldo.fdb").string());
    for (const char* bad : {"firebird:", "firebird://host", "firebird://host/", "firebird://:1/x",
                            "firebird://host:/x", "firebird://host:30a/x", "firebird://u:%4@h/x"}) {
        try {
            db::detail::ParseFirebirdUrl(bad);
            ADD_FAILURE() << bad << " was accepted";
        } catch (const db::DbError& e) {
            EXPECT_NE(std::string(e.what()).find("Endereço Firebird inválido"), std::string::npos)
                << e.what();
        }
    }
}

// A Firebird database of its own for one test: on the test server, else a file in this process.
class FirebirdScratch {
  public:
    FirebirdScratch() {
        static std::atomic<int> counter{0};
        const std::string name =
            "saldo_scratch_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
        if (const char* base = testsupport::FirebirdBase()) {
            url_ = std::string(base) + "/" + name + ".fdb";
        } else {
            directory_ = std::filesystem::temp_directory_path() / name;
            url_ = "firebird:" + (directory_ / "saldo.fdb").string();
        }
    }
    ~FirebirdScratch() {
        try {
            db::detail::DropFirebirdDatabase(Target());
        } catch (const std::exception&) {
        }
        std::error_code ignored;
        if (!directory_.empty()) std::filesystem::remove_all(directory_, ignored);
    }
    FirebirdScratch(const FirebirdScratch&) = delete;
    FirebirdScratch& operator=(const FirebirdScratch&) = delete;

    const std::string& Url() const { return url_; }
    db::detail::FirebirdTarget Target() const { return db::detail::ParseFirebirdUrl(url_); }

  private:
    std::string url_;
    std::filesystem::path directory_;
};

TEST(FirebirdConnectionTest, ADatabaseInAnotherCharacterSetIsRefusedWithHowToMakeOne) {
    FirebirdScratch scratch;
    db::detail::CreateFirebirdDatabase(scratch.Target(), "WIN1252");
    try {
        Connection::Open(scratch.Url());
        FAIL() << "a WIN1252 database was accepted";
    } catch (const db::DbError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("conjunto de caracteres WIN1252"), std::string::npos) << message;
        EXPECT_NE(message.find("exige UTF8"), std::string::npos) << message;
        EXPECT_NE(message.find("DEFAULT CHARACTER SET UTF8"), std::string::npos) << message;
    }
}

TEST(FirebirdConnectionTest, AMissingDatabaseIsCreatedOnceInUtf8) {
    FirebirdScratch scratch;
    EXPECT_THROW(Connection::Open(scratch.Url()), db::DbError);
    EXPECT_TRUE(db::CreateDatabaseIfMissing(scratch.Url()));
    EXPECT_FALSE(db::CreateDatabaseIfMissing(scratch.Url()));
    auto connection = Connection::Open(scratch.Url());
    EXPECT_EQ(connection->DialectName(), "firebird");
    const auto charset = connection->Select(
        "SELECT RDB$CHARACTER_SET_NAME AS C, MON$SQL_DIALECT AS D FROM RDB$DATABASE, MON$DATABASE");
    EXPECT_EQ(charset.rows.at(0).at(0), "UTF8");
    EXPECT_EQ(charset.rows.at(0).at(1), "3");
}

TEST(FirebirdConnectionTest, AMissingEmbeddedFileSaysHowToCreateIt) {
    const std::string url =
        "firebird:" + (std::filesystem::temp_directory_path() / "saldo_no_such_dir/x.fdb").string();
    try {
        Connection::Open(url);
        FAIL();
    } catch (const db::DbError& e) {
        EXPECT_NE(std::string(e.what()).find("saldo-server init --db " + url), std::string::npos)
            << e.what();
    }
}

}  // namespace
