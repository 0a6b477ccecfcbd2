// Firebird URL parsing.
#include "db/detail/FirebirdUrl.h"

#include <cctype>
#include <filesystem>

#include "db/DbError.h"

namespace db::detail {

namespace {

constexpr std::string_view kScheme = "firebird:";

[[noreturn]] void Malformed(const std::string& why) {
    throw DbError("Endereço Firebird inválido: " + why +
                  ". Use firebird:CAMINHO (arquivo local) ou "
                  "firebird://USUARIO:SENHA@SERVIDOR:PORTA/BANCO.");
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string PercentDecoded(std::string_view text, const char* what) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        const int high = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
        if (high < 0 || low < 0)
            Malformed(std::string("\"%\" sem dois dígitos hexadecimais em ") + what);
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

}  // namespace

bool IsFirebirdUrl(std::string_view url) {
    return url.substr(0, kScheme.size()) == kScheme;
}

FirebirdTarget ParseFirebirdUrl(std::string_view url) {
    if (!IsFirebirdUrl(url)) Malformed("falta o prefixo firebird:");
    std::string_view rest = url.substr(kScheme.size());
    FirebirdTarget target;
    if (rest.substr(0, 2) != "//") {
        if (rest.empty()) Malformed("falta o caminho do arquivo");
        target.embedded = true;
        target.service = std::filesystem::absolute(std::filesystem::path(std::string(rest)))
                             .lexically_normal()
                             .string();
        target.user = "SYSDBA";
        return target;
    }
    rest.remove_prefix(2);
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos || slash + 1 >= rest.size()) {
        Malformed("falta o banco depois do servidor (/APELIDO ou //CAMINHO)");
    }
    std::string_view authority = rest.substr(0, slash);
    const std::string database = PercentDecoded(rest.substr(slash + 1), "o banco");
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
        const std::string_view credentials = authority.substr(0, at);
        authority.remove_prefix(at + 1);
        const std::size_t colon = credentials.find(':');
        target.user = PercentDecoded(credentials.substr(0, colon), "o usuário");
        if (colon != std::string_view::npos) {
            target.password = PercentDecoded(credentials.substr(colon + 1), "a senha");
        }
    }
    std::string_view host = authority;
    std::string_view port;
    const std::size_t close = authority.rfind(']');
    const std::size_t colon = authority.rfind(':');
    if (colon != std::string_view::npos && (close == std::string_view::npos || colon > close)) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
        if (port.empty()) Malformed("falta a porta depois de \":\"");
        for (const char c : port) {
            if (std::isdigit(static_cast<unsigned char>(c)) == 0) Malformed("porta inválida");
        }
    }
    if (host.empty()) Malformed("falta o servidor");
    target.service = std::string(host);
    if (!port.empty()) target.service += "/" + std::string(port);
    target.service += ":" + database;
    return target;
}

}  // namespace db::detail
