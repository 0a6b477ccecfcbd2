// Firebird: every parameter cast to a text of one size, every statement outside a write in a
// transaction of its own, CHAR results without their padding, rows locked WITH LOCK.
#include "db/detail/FirebirdBackend.h"

#include <soci/soci.h>

#include <filesystem>
#include <utility>

#include "core/Utf8.h"
#include "db/DbError.h"
#include "db/RedactedUrl.h"
#include "db/detail/Failure.h"
#include "db/detail/Firebird.h"
#include "db/detail/FirebirdUrl.h"
#include "db/detail/NamedParams.h"
#include "db/detail/RowReaders.h"
#include "db/detail/SociSelect.h"

namespace db::detail {

namespace {

// A statement outside a write runs in a transaction of its own: committed after its success,
// rolled back otherwise.
class StatementTransaction {
  public:
    explicit StatementTransaction(FirebirdTransactions& transactions)
        : transactions_(&transactions) {
        transactions_->BeginStatement();
    }
    ~StatementTransaction() {
        if (transactions_ != nullptr) transactions_->EndStatement(false);
    }
    StatementTransaction(const StatementTransaction&) = delete;
    StatementTransaction& operator=(const StatementTransaction&) = delete;

    void Succeeded() { std::exchange(transactions_, nullptr)->EndStatement(true); }

  private:
    FirebirdTransactions* transactions_;
};

// Firebird gives a parameter the type of where it stands: the size of the column it is compared
// with (a longer value is an error instead of matching nothing), a literal's length, or no type
// at all in a select list. Each one is cast to a text of one size instead, and a null one is
// written as a typed null: SOCI leaves a null text's buffer unset, which the server rejects as
// a malformed string in a UTF-8 database.
RenamedStatement Renamed(std::string_view sql, const Params& params) {
    std::map<std::string, const std::optional<std::string>*> upper;
    for (const auto& [name, value] : params) upper[ToUpper(name)] = &value;
    const std::string type = " AS VARCHAR(" + std::to_string(kFirebirdParamChars) + "))";
    ParamStyle style;
    style.before = "CAST(";
    style.after = type;
    style.fixed = [&](const std::string& name) -> std::optional<std::string> {
        const auto found = upper.find(name);
        if (found == upper.end()) return std::nullopt;  // refused when binding
        const std::optional<std::string>& value = *found->second;
        if (!value) return "CAST(NULL" + type;
        if (core::Utf8Length(*value) > static_cast<std::size_t>(kFirebirdParamChars)) {
            throw DbError("O valor do parâmetro :" + name + " passa de " +
                          std::to_string(kFirebirdParamChars) + " caracteres.");
        }
        return std::nullopt;
    };
    return RenameParams(sql, style);
}

// Firebird's PARAM is a selectable procedure and NVLSTR and NVL are PSQL functions, all on
// texts of the size every statement parameter is cast to. Each is created when missing.
struct FirebirdHelper {
    const char* name;
    const char* catalogue;  // the system table listing objects of its kind
    const char* column;
    std::string definition;
};

std::vector<FirebirdHelper> FirebirdHelpers() {
    const std::string text = "VARCHAR(" + std::to_string(kFirebirdParamChars) + ")";
    return {
        {"PARAM", "RDB$PROCEDURES", "RDB$PROCEDURE_NAME",
         "CREATE PROCEDURE PARAM (P " + text + ") RETURNS (PARAM " + text +
             ") AS BEGIN PARAM = P; SUSPEND; END"},
        {"NVLSTR", "RDB$FUNCTIONS", "RDB$FUNCTION_NAME",
         "CREATE FUNCTION NVLSTR (A " + text + ", B " + text + ") RETURNS " + text +
             " AS BEGIN RETURN COALESCE(A, B); END"},
        {"NVL", "RDB$FUNCTIONS", "RDB$FUNCTION_NAME",
         "CREATE FUNCTION NVL (A " + text + ", B " + text + ") RETURNS " + text +
             " AS BEGIN RETURN COALESCE(A, B); END"},
    };
}

bool FirebirdHas(Backend& backend, const std::string& catalogue, const std::string& column,
                 const std::string& name) {
    const auto found = backend.Select(
        "SELECT COUNT(*) FROM " + catalogue + " WHERE " + column + " = :NAME", {{"NAME", name}});
    return found.rows.at(0).at(0) != "0";
}

// Firebird 3 has no CREATE ... IF NOT EXISTS: the object is looked up in the catalogue first.
// Returns the statement to run, or an empty text when the object is there.
std::string FirebirdStatement(Backend& backend, const std::string& sql) {
    const std::string marker = "IF NOT EXISTS ";
    const std::size_t at = sql.find(marker);
    if (at == std::string::npos) return sql;
    const std::size_t start = at + marker.size();
    const std::string name = sql.substr(start, sql.find_first_of(" (", start) - start);
    const bool index = sql.find("CREATE INDEX") == 0;
    if (FirebirdHas(backend, index ? "RDB$INDICES" : "RDB$RELATIONS",
                    index ? "RDB$INDEX_NAME" : "RDB$RELATION_NAME", name)) {
        return "";
    }
    return sql.substr(0, at) + sql.substr(start);
}

class FirebirdBackend final : public Backend {
  public:
    explicit FirebirdBackend(std::unique_ptr<soci::session> session)
        : session_(std::move(session)), transactions_(*session_) {}

    ~FirebirdBackend() override {
        transactions_.Abandon();
        CloseFirebird(std::move(session_));
    }
    FirebirdBackend(const FirebirdBackend&) = delete;
    FirebirdBackend& operator=(const FirebirdBackend&) = delete;

    Dialect Kind() const override { return Dialect::Firebird; }
    soci::session& Session() override { return *session_; }

    QueryResult Select(std::string_view sql, const Params& params) override {
        const RenamedStatement statement = Renamed(sql, params);
        const Values values = ValuesOf(statement, params);
        StatementTransaction transaction(transactions_);
        QueryResult result;
        try {
            result = SelectSoci(*session_, statement.sql, values, true);
        } catch (const soci::soci_error& e) {
            ThrowFirebirdFailure(e, kQueryFailed);
        }
        transaction.Succeeded();
        return result;
    }

    void Execute(std::string_view sql, const Params& params) override {
        const RenamedStatement statement = Renamed(sql, params);
        const Values values = ValuesOf(statement, params);
        StatementTransaction transaction(transactions_);
        try {
            ExecuteSoci(*session_, statement.sql, values);
        } catch (const soci::soci_error& e) {
            ThrowFirebirdFailure(e, kCommandFailed);
        }
        transaction.Succeeded();
    }

    void ReadRows(std::string_view sql, const Params& params,
                  const std::vector<ColumnType>& columns, const RowVisitor& visit) override {
        const RenamedStatement statement = Renamed(sql, params);
        const Values values = ValuesOf(statement, params);
        StatementTransaction transaction(transactions_);
        try {
            ReadSociRows(*session_, statement.sql, values, columns, true, visit);
        } catch (const soci::soci_error& e) {
            ThrowFirebirdFailure(e, kQueryFailed);
        }
        transaction.Succeeded();
    }

    // A write reads one snapshot and waits for rows another transaction locked.
    void BeginWrite() override { transactions_.BeginWrite(); }
    void Commit() override { transactions_.Commit(); }
    void Rollback() override { transactions_.Rollback(); }
    void Settle() override {
        if (!transactions_.Writing()) transactions_.EndStray();
    }

    void CreateSchema(std::span<const char* const> statements, const Sequence& sequence) override {
        for (const char* sql : statements) {
            const std::string text = FirebirdStatement(*this, sql);
            if (!text.empty()) *session_ << text;
        }
        if (!FirebirdHas(*this, "RDB$GENERATORS", "RDB$GENERATOR_NAME", sequence.name))
            *session_ << "CREATE SEQUENCE " << sequence.name;
        for (const auto& helper : FirebirdHelpers()) {
            if (!FirebirdHas(*this, helper.catalogue, helper.column, helper.name))
                *session_ << helper.definition;
        }
    }

    // One trigger, run after each row's change: the old row's value leaves its key's sum and
    // the new row's value joins its own, where the row is flagged.
    bool CreateKeptSum(const KeptSum& sum) override {
        if (FirebirdHas(*this, "RDB$TRIGGERS", "RDB$TRIGGER_NAME", sum.trigger)) return false;
        const auto add = [&](const std::string& row, const char* sign) {
            return std::string("IF (") + row + sum.flag + " = '" + sum.flagged +
                   "') THEN MERGE INTO " + sum.table + " T USING RDB$DATABASE ON " +
                   KeyColumns(sum, "T.", row) + " WHEN MATCHED THEN UPDATE SET " + sum.total +
                   " = T." + sum.total + " " + sign + " " + row + sum.value +
                   " WHEN NOT MATCHED THEN INSERT (" + KeyColumns(sum, "") + ", " + sum.total +
                   ") VALUES (" + KeyColumns(sum, row) + ", " + (*sign == '-' ? "-" : "") + row +
                   sum.value + ");";
        };
        *session_ << std::string("CREATE TRIGGER ") + sum.trigger + " FOR " + sum.source +
                         " AFTER INSERT OR UPDATE OR DELETE AS BEGIN IF (NOT INSERTING) THEN "
                         "BEGIN " +
                         add("OLD.", "-") + " END IF (NOT DELETING) THEN BEGIN " +
                         add("NEW.", "+") + " END END";
        return true;
    }

    std::string SelectRow(std::string_view values) const override {
        return "SELECT " + std::string(values) + " FROM RDB$DATABASE";
    }
    std::string Locking(std::string_view select) const override {
        return std::string(select) + " WITH LOCK";
    }
    std::string NextValue(const Sequence& sequence) const override {
        return std::string("SELECT NEXT VALUE FOR ") + sequence.name + " FROM RDB$DATABASE";
    }

  private:
    std::unique_ptr<soci::session> session_;
    FirebirdTransactions transactions_;
};

// A failure to open, with what to do where the reason is a common one.
[[noreturn]] void ThrowOpenFailure(const std::string& url, const FirebirdTarget& target,
                                   const std::exception& error) {
    const std::string opening = "Não foi possível abrir o banco de dados " + RedactedUrl(url);
    const std::string reason = error.what();
    if (target.embedded && reason.find("incompatible with current") != std::string::npos) {
        throw DbError(
            opening + ": " + reason +
            ". O arquivo já está aberto por outro programa: um banco firebird:CAMINHO serve a "
            "um programa por vez; para o servidor e as estações usarem o mesmo banco, sirva-o "
            "por um servidor Firebird e use firebird://USUARIO:SENHA@SERVIDOR/BANCO");
    }
    if (target.embedded && !std::filesystem::exists(target.service)) {
        throw DbError(opening + ": " + reason +
                      ". O arquivo não existe: crie-o com saldo-server init --db " + url);
    }
    const auto* soci = dynamic_cast<const soci::soci_error*>(&error);
    ThrowFailure(soci != nullptr ? FirebirdFailureKind(*soci) : FailureKind::Other, opening,
                 reason);
}

}  // namespace

std::unique_ptr<Backend> OpenFirebirdBackend(const std::string& url) {
    const FirebirdTarget target = ParseFirebirdUrl(url);
    std::unique_ptr<soci::session> session;
    try {
        session = OpenFirebird(target);
    } catch (const DbError&) {
        throw;
    } catch (const std::exception& e) {
        ThrowOpenFailure(url, target, e);
    }
    return std::make_unique<FirebirdBackend>(std::move(session));
}

}  // namespace db::detail
