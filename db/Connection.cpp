// Connection by URL, dynamic SELECTs with named parameters, write transactions.
#include "db/Connection.h"

#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "core/Utf8.h"
#include "db/DbError.h"
#include "db/RedactedUrl.h"
#include "db/WriteTransactionRetry.h"
#include "db/detail/Firebird.h"
#include "db/detail/NamedParams.h"
#include "db/detail/PgRows.h"
#include "db/detail/RowReaders.h"
#include "db/detail/SqliteHelpers.h"

namespace db {

namespace {

constexpr int kBusyTimeoutMs = 30000;

// SOCI includes sqlite3.h inside the namespace sqlite_api, hence the qualified names.
void SqliteExec(sqlite_api::sqlite3* handle, const char* sql) {
    char* message = nullptr;
    if (sqlite_api::sqlite3_exec(handle, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message != nullptr ? message : sqlite_api::sqlite3_errmsg(handle);
        sqlite_api::sqlite3_free(message);
        throw DbError("Falha ao preparar a conexão SQLite (" + std::string(sql) + "): " + text);
    }
}

// Texts are UTF-8 end to end and column sizes count characters: a database in another encoding
// (SQL_ASCII from a cluster made under the C locale, LATIN1, ...) would count bytes or mangle
// accented names, so it is refused before anything is read or written.
void RequireUtf8Database(soci::session& session) {
    std::string encoding;
    session << "SELECT pg_encoding_to_char(encoding) FROM pg_database "
               "WHERE datname = current_database()",
        soci::into(encoding);
    if (encoding == "UTF8") return;
    throw DbError("O banco de dados PostgreSQL usa a codificação " + encoding +
                  ", mas o Saldo Comercial exige UTF8. Crie um banco em UTF-8, por exemplo: "
                  "createdb --encoding=UTF8 --template=template0 NOME (ou CREATE DATABASE NOME "
                  "ENCODING 'UTF8' TEMPLATE template0), e informe-o em --db.");
}

std::string TmText(const std::tm& t) {
    char text[80];
    if (t.tm_hour == 0 && t.tm_min == 0 && t.tm_sec == 0) {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1,
                      t.tm_mday);
    } else {
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.tm_year + 1900,
                      t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    }
    return text;
}

std::string DoubleText(double v) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, v);
    return std::string(text, result.ptr);
}

// `fixed`: a blank-padded CHAR column (Firebird pads to the byte length, four per character
// in UTF-8), given without its padding.
std::optional<std::string> CellText(const soci::row& r, std::size_t i, bool fixed) {
    if (r.get_indicator(i) == soci::i_null) return std::nullopt;
    switch (r.get_properties(i).get_data_type()) {
        case soci::dt_string:
        case soci::dt_xml:
        case soci::dt_blob: {
            std::string text = r.get<std::string>(i);
            if (fixed) text.erase(text.find_last_not_of(' ') + 1);
            return text;
        }
        case soci::dt_double:
            return DoubleText(r.get<double>(i));
        case soci::dt_integer:
            return std::to_string(r.get<int>(i));
        case soci::dt_long_long:
            return std::to_string(r.get<long long>(i));
        case soci::dt_unsigned_long_long:
            return std::to_string(r.get<unsigned long long>(i));
        case soci::dt_date:
            return TmText(r.get<std::tm>(i));
    }
    return std::nullopt;
}

std::map<std::string, std::optional<std::string>> Upper(const Params& params) {
    std::map<std::string, std::optional<std::string>> upper;
    for (const auto& [name, value] : params) upper[detail::ToUpper(name)] = value;
    return upper;
}

// Firebird gives a parameter the type of where it stands: the size of the column it is compared
// with (a longer value is an error instead of matching nothing), a literal's length, or no type
// at all in a select list. Each one is cast to a text of one size instead, and a null one is
// written as a typed null: SOCI leaves a null text's buffer unset, which the server rejects as
// a malformed string in a UTF-8 database.
detail::RenamedStatement Renamed(std::string_view sql, const Params& params, Dialect dialect) {
    if (dialect != Dialect::Firebird) return detail::RenameParams(sql);
    const auto upper = Upper(params);
    const std::string type = " AS VARCHAR(" + std::to_string(detail::kFirebirdParamChars) + "))";
    detail::ParamStyle style;
    style.before = "CAST(";
    style.after = type;
    style.fixed = [&](const std::string& name) -> std::optional<std::string> {
        const auto found = upper.find(name);
        if (found == upper.end()) return std::nullopt;  // refused when binding
        if (!found->second) return "CAST(NULL" + type;
        if (core::Utf8Length(*found->second) >
            static_cast<std::size_t>(detail::kFirebirdParamChars)) {
            throw DbError("O valor do parâmetro :" + name + " passa de " +
                          std::to_string(detail::kFirebirdParamChars) + " caracteres.");
        }
        return std::nullopt;
    };
    return detail::RenameParams(sql, style);
}

// The value of each parameter of a renamed statement, in order.
std::vector<std::optional<std::string>> ValuesOf(const detail::RenamedStatement& statement,
                                                 const Params& params) {
    const auto upper = Upper(params);
    std::vector<std::optional<std::string>> values;
    values.reserve(statement.names.size());
    for (const std::string& name : statement.names) {
        const auto found = upper.find(name);
        if (found == upper.end()) throw DbError("O parâmetro :" + name + " não recebeu valor.");
        values.push_back(found->second);
    }
    return values;
}

// Holds the bound values of one statement; the vectors never grow after binding, since
// SOCI keeps references into them.
struct Bindings {
    std::vector<std::string> values;
    std::vector<soci::indicator> indicators;
    std::vector<std::string> names;

    Bindings(const detail::RenamedStatement& statement, const Params& params) {
        const auto given = ValuesOf(statement, params);
        const std::size_t n = given.size();
        values.resize(n);
        indicators.resize(n, soci::i_ok);
        names.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            names[i] = "p" + std::to_string(i);
            if (given[i]) {
                values[i] = *given[i];
            } else {
                indicators[i] = soci::i_null;
            }
        }
    }

    void Bind(soci::details::prepare_temp_type& prepared) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            prepared.operator,(soci::use(values[i], indicators[i], names[i]));
        }
    }
};

// On Firebird, a statement outside a write runs in a transaction of its own: committed after
// its success, rolled back otherwise.
class StatementTransaction {
  public:
    explicit StatementTransaction(detail::FirebirdTransactions* transactions)
        : transactions_(transactions) {
        if (transactions_ != nullptr) transactions_->BeginStatement();
    }
    ~StatementTransaction() {
        if (transactions_ != nullptr) transactions_->EndStatement(false);
    }
    StatementTransaction(const StatementTransaction&) = delete;
    StatementTransaction& operator=(const StatementTransaction&) = delete;

    void Succeeded() {
        auto* transactions = std::exchange(transactions_, nullptr);
        if (transactions != nullptr) transactions->EndStatement(true);
    }

  private:
    detail::FirebirdTransactions* transactions_;
};

// A statement's failure, as a LockConflict where running the transaction again may succeed.
[[noreturn]] void ThrowFailure(const char* what, const soci::soci_error& error) {
    if (detail::IsFirebirdLockConflict(error)) {
        throw LockConflict(
            "Os dados foram alterados ao mesmo tempo por outro usuário; tente novamente. (" +
            std::string(error.what()) + ")");
    }
    throw DbError(what + std::string(error.what()));
}

// A Firebird failure to open, with what to do where the reason is a common one.
DbError FirebirdOpenError(const std::string& url, const detail::FirebirdTarget& target,
                          const std::string& reason) {
    std::string text =
        "Não foi possível abrir o banco de dados " + RedactedUrl(url) + ": " + reason;
    if (target.embedded && reason.find("incompatible with current") != std::string::npos) {
        text +=
            ". O arquivo já está aberto por outro programa: um banco firebird:CAMINHO serve a "
            "um programa por vez; para o servidor e as estações usarem o mesmo banco, sirva-o "
            "por um servidor Firebird e use firebird://USUARIO:SENHA@SERVIDOR/BANCO";
    } else if (target.embedded && !std::filesystem::exists(target.service)) {
        text += ". O arquivo não existe: crie-o com saldo-server init --db " + url;
    }
    return DbError(text);
}

}  // namespace

std::size_t QueryResult::Column(std::string_view name) const {
    const std::string wanted = detail::ToUpper(name);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i] == wanted) return i;
    }
    throw DbError("A consulta não tem a coluna " + wanted + ".");
}

std::unique_ptr<Connection> Connection::Open(const std::string& url) {
    if (detail::IsFirebirdUrl(url)) {
        const detail::FirebirdTarget target = detail::ParseFirebirdUrl(url);
        try {
            return std::unique_ptr<Connection>(
                new Connection(detail::OpenFirebird(target), Dialect::Firebird));
        } catch (const DbError&) {
            throw;
        } catch (const std::exception& e) {
            throw FirebirdOpenError(url, target, e.what());
        }
    }
    try {
        if (url.rfind("sqlite:", 0) == 0) {
            const std::string path = url.substr(7);
            if (path.empty()) throw DbError("Informe o arquivo do banco: sqlite:CAMINHO.");
            std::string connect = path;
            if (path.find('=') != std::string::npos) {
                connect = "db=\"";
                connect += path;
                connect += '"';
            }
            auto session = std::make_unique<soci::session>(soci::sqlite3, connect);
            auto* backend = static_cast<soci::sqlite3_session_backend*>(session->get_backend());
            sqlite_api::sqlite3* handle = backend->conn_;
            sqlite_api::sqlite3_busy_timeout(handle, kBusyTimeoutMs);
            SqliteExec(handle, "PRAGMA journal_mode=WAL");
            SqliteExec(handle, "PRAGMA synchronous=FULL");
            SqliteExec(handle, "PRAGMA foreign_keys=ON");
            detail::RegisterSqliteHelpers(reinterpret_cast<::sqlite3*>(handle));
            return std::unique_ptr<Connection>(new Connection(std::move(session), Dialect::Sqlite));
        }
        for (const std::string prefix : {"postgresql://", "postgres://"}) {
            if (url.rfind(prefix, 0) != 0) continue;
            const std::string rest = url.substr(prefix.size());
            // "postgresql://key=value ..." is SOCI's form; anything else is a libpq URI.
            const std::size_t mark = rest.find_first_of("=/@?");
            const std::string connect = mark != std::string::npos && rest[mark] == '=' ? rest : url;
            auto session = std::make_unique<soci::session>(soci::postgresql, connect);
            RequireUtf8Database(*session);
            *session << "SET client_encoding TO 'UTF8'";
            *session << "SET DateStyle TO 'ISO, YMD'";
            return std::unique_ptr<Connection>(
                new Connection(std::move(session), Dialect::Postgresql));
        }
    } catch (const DbError&) {
        throw;
    } catch (const std::exception& e) {
        throw DbError("Não foi possível abrir o banco de dados " + RedactedUrl(url) + ": " +
                      e.what());
    }
    throw DbError("Endereço de banco de dados não reconhecido: " + RedactedUrl(url) +
                  " (use sqlite:CAMINHO, postgresql://... ou firebird:...).");
}

Connection::Connection(std::unique_ptr<soci::session> session, Dialect dialect)
    : session_(std::move(session)), dialect_(dialect) {
    if (dialect_ == Dialect::Sqlite)
        statements_ = std::make_unique<detail::SqliteStatements>(NativeSqlite());
    if (dialect_ == Dialect::Postgresql)
        prepared_ = std::make_unique<detail::SociStatements>(*session_);
    if (dialect_ == Dialect::Postgresql) {
        auto* backend = static_cast<soci::postgresql_session_backend*>(session_->get_backend());
        pgStatements_ = std::make_unique<detail::PgStatements>(backend->conn_);
    }
    if (dialect_ == Dialect::Firebird) {
        try {
            firebird_ = std::make_unique<detail::FirebirdTransactions>(*session_);
        } catch (...) {
            detail::CloseFirebird(std::move(session_));
            throw;
        }
    }
}

Connection::~Connection() {
    if (firebird_) {
        firebird_->Abandon();
        firebird_.reset();
        detail::CloseFirebird(std::move(session_));
    }
}

::sqlite3* Connection::NativeSqlite() {
    if (dialect_ != Dialect::Sqlite) return nullptr;
    auto* backend = static_cast<soci::sqlite3_session_backend*>(session_->get_backend());
    return reinterpret_cast<::sqlite3*>(backend->conn_);
}

std::string Connection::DialectName() const {
    switch (dialect_) {
        case Dialect::Sqlite:
            return "sqlite";
        case Dialect::Postgresql:
            return "postgresql";
        case Dialect::Firebird:
            return "firebird";
    }
    return "?";
}

QueryResult Connection::Select(std::string_view sql, const Params& params) {
    const detail::RenamedStatement statement = Renamed(sql, params, dialect_);
    Bindings bindings(statement, params);
    QueryResult result;
    StatementTransaction transaction(firebird_.get());
    try {
        soci::row r;
        soci::details::prepare_temp_type prepared = (session_->prepare << statement.sql);
        prepared.operator,(soci::into(r));
        bindings.Bind(prepared);
        soci::statement st(prepared);
        bool more = st.execute(true);
        std::vector<bool> fixed;
        if (firebird_) fixed = detail::FirebirdFixedColumns(st);
        fixed.resize(r.size(), false);
        bool described = false;
        while (more) {
            if (!described) {
                for (std::size_t i = 0; i < r.size(); ++i) {
                    result.columns.push_back(detail::ToUpper(r.get_properties(i).get_name()));
                }
                described = true;
            }
            std::vector<std::optional<std::string>> values;
            values.reserve(r.size());
            for (std::size_t i = 0; i < r.size(); ++i) values.push_back(CellText(r, i, fixed[i]));
            result.rows.push_back(std::move(values));
            more = st.fetch();
        }
        if (!described) {
            for (std::size_t i = 0; i < r.size(); ++i) {
                result.columns.push_back(detail::ToUpper(r.get_properties(i).get_name()));
            }
        }
    } catch (const soci::soci_error& e) {
        ThrowFailure("Falha na consulta ao banco de dados: ", e);
    }
    transaction.Succeeded();
    return result;
}

void Connection::Execute(std::string_view sql, const Params& params) {
    const detail::RenamedStatement statement = Renamed(sql, params, dialect_);
    if (statements_) {
        statements_->Execute(statement.sql, ValuesOf(statement, params));
        return;
    }
    if (prepared_) {
        try {
            prepared_->Execute(statement.sql, ValuesOf(statement, params));
        } catch (const soci::soci_error& e) {
            ThrowFailure("Falha no comando ao banco de dados: ", e);
        }
        return;
    }
    Bindings bindings(statement, params);
    StatementTransaction transaction(firebird_.get());
    try {
        soci::details::prepare_temp_type prepared = (session_->prepare << statement.sql);
        bindings.Bind(prepared);
        soci::statement st(prepared);
        st.execute(true);
    } catch (const soci::soci_error& e) {
        ThrowFailure("Falha no comando ao banco de dados: ", e);
    }
    transaction.Succeeded();
}

void Connection::Settle() {
    if (firebird_ && !firebird_->Writing()) firebird_->EndStray();
}

void Connection::ReadRows(std::string_view sql, const Params& params,
                          const std::vector<ColumnType>& columns, const RowVisitor& visit) {
    const detail::RenamedStatement statement = Renamed(sql, params, dialect_);
    const auto values = ValuesOf(statement, params);
    if (statements_) {
        statements_->Read(statement.sql, values, columns, visit);
        return;
    }
    if (prepared_) {
        try {
            prepared_->Read(statement.sql, values, columns, visit);
        } catch (const soci::soci_error& e) {
            ThrowFailure("Falha na consulta ao banco de dados: ", e);
        }
        return;
    }
    StatementTransaction transaction(firebird_.get());
    try {
        detail::ReadSociRows(*session_, statement.sql, values, columns, firebird_ != nullptr,
                             visit);
    } catch (const soci::soci_error& e) {
        ThrowFailure("Falha na consulta ao banco de dados: ", e);
    }
    transaction.Succeeded();
}

void Connection::StreamRows(std::string_view sql, const Params& params,
                            const std::vector<ColumnType>& columns, const RowVisitor& visit) {
    if (!pgStatements_) {
        ReadRows(sql, params, columns, visit);
        return;
    }
    detail::ParamStyle numbered;
    numbered.dollar = true;
    const detail::RenamedStatement statement = detail::RenameParams(sql, numbered);
    pgStatements_->Stream(statement.sql, ValuesOf(statement, params), columns, visit);
}

void Connection::BeginWrite() {
    if (firebird_) {
        firebird_->BeginWrite();
        return;
    }
    try {
        *session_ << (dialect_ == Dialect::Sqlite ? "BEGIN IMMEDIATE" : "BEGIN");
    } catch (const soci::soci_error& e) {
        ThrowFailure("Falha ao iniciar a transação: ", e);
    }
}

void Connection::Commit() {
    if (firebird_) {
        firebird_->Commit();
        return;
    }
    try {
        *session_ << "COMMIT";
    } catch (const soci::soci_error& e) {
        ThrowFailure("Falha ao confirmar a transação: ", e);
    }
}

void Connection::Rollback() {
    if (firebird_) {
        firebird_->Rollback();
        return;
    }
    try {
        *session_ << "ROLLBACK";
    } catch (const soci::soci_error& e) {
        ThrowFailure("Falha ao desfazer a transação: ", e);
    }
}

WriteTransaction::WriteTransaction(Connection& connection) : connection_(connection) {
    connection_.BeginWrite();
}

WriteTransaction::~WriteTransaction() {
    if (!open_) return;
    try {
        connection_.Rollback();
    } catch (const std::exception&) {
        // The connection is broken; the server drops it and the database discards the work.
    }
}

void WriteTransaction::Commit() {
    connection_.Commit();
    open_ = false;
}

}  // namespace db
