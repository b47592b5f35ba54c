#pragma once
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "shared_signin/record.hpp"

namespace korvi::shared_signin {

// Which keyring entry holds the shared record.
struct VaultIdentity {
    std::string service;
    std::string account;
};

// service "ir.korvi.desktop.signin", account "shared".
VaultIdentity vault_identity();

// The keyring entry of an identity: the Secret Service items whose attributes `service`,
// `username` and `target` ("default") match. Made anew for each operation: it only names
// the entry, each operation reaches the keyring itself.
class VaultEntry {
  public:
    explicit VaultEntry(VaultIdentity identity) : identity_(std::move(identity)) {}
    const VaultIdentity& identity() const { return identity_; }

    struct NoEntry {};
    // The secret as text; NoEntry when no item matches; a failure text when the keyring
    // is unreachable, the item locked, several items match or the secret is not UTF-8.
    std::expected<std::string, std::variant<NoEntry, std::string>> read_secret() const;
    // Replaces the matching item's secret, or creates the item in the default collection.
    std::expected<void, std::string> set_secret(std::string_view text) const;
    // Removes the matching item; NoEntry when none matches.
    std::expected<void, std::variant<NoEntry, std::string>> remove() const;

  private:
    VaultIdentity identity_;
};

// The stored record; none when there is no entry or its secret is not a valid record.
std::expected<std::optional<SharedRecord>, std::string> load_shared_record(
    const VaultIdentity& identity);

std::expected<void, std::string> vault_store(const VaultIdentity& identity, std::string_view text);

// Success also when no entry exists.
std::expected<void, std::string> vault_delete(const VaultIdentity& identity);

}  // namespace korvi::shared_signin
