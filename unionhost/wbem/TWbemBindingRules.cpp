/*
 * Decides from the address text and two switches whether an address may be served. Check returns
 * an empty string or a warning where serving may go on, and throws where it may not.
 */
#include "unionhost/wbem/TWbemBindingRules.h"

#include <boost/asio/ip/address.hpp>

#include "host/TKSVException.h"

namespace NQOVKSV20 {

bool TWbemBindingRules::IsLoopback(const std::string& address)
{
    if (address == "localhost") {
        return true;
    }
    boost::system::error_code error;
    const boost::asio::ip::address parsed = boost::asio::ip::make_address(address, error);
    return !error && parsed.is_loopback();
}

std::string TWbemBindingRules::Check(const std::string& address, bool tls, bool users)
{
    if (IsLoopback(address)) {
        return users && !tls ? "users authenticate over plain HTTP on " + address +
                                   ": their passwords go unencrypted (--tls-cert and --tls-key encrypt them)"
                             : std::string();
    }
    if (tls && users) {
        return std::string();
    }
    // At least one of the two is missing here, so the last case means users alone.
    const std::string missing = !tls && !users ? "TLS (--tls-cert, --tls-key) and users (--users)"
                                : !tls         ? "TLS (--tls-cert, --tls-key)"
                                               : "users (--users)";
    throw TKSVException(TKSVStatusCode(TKSVStatusCode::kRefused),
                        "refusing to serve on " + address + ", which is not a loopback address, without " + missing);
}

} // namespace NQOVKSV20
