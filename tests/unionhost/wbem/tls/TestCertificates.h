#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include "tests/namespace/TemporaryDirectory.h"

namespace NQOVKSV20 {
namespace test {

// Certificates made with the openssl command line when a test needs them,
// none kept in the tree: a root CA, an intermediate CA and the server's
// certificate for 127.0.0.1 below it (server-chain.pem holds the server's
// and the intermediate's), a client certificate of the root CA and one of a
// CA the server does not know. Keys are P-256, quick to make; each file's
// path is Path(name), keys mode 0600.
class TestCertificates {
public:
    TestCertificates()
    {
        MakeRoot("root", "unionhost test root");
        MakeRoot("stranger", "unionhost test stranger");
        MakeSigned("intermediate", "unionhost test intermediate", "root", "basicConstraints=critical,CA:TRUE");
        MakeSigned("server", "127.0.0.1", "intermediate", "subjectAltName=IP:127.0.0.1");
        MakeSigned("client", "unionhost test client", "root", "extendedKeyUsage=clientAuth");
        MakeSigned("stranger-client", "unionhost test stranger client", "stranger", "extendedKeyUsage=clientAuth");
        Run("cat '" + Path("server.pem") + "' '" + Path("intermediate.pem") + "' > '" + Path("server-chain.pem") + "'");
    }

    std::string Path(const std::string& name) const { return fDirectory.Path() + "/" + name; }
    const std::string& Directory() const { return fDirectory.Path(); }

    static void Run(const std::string& command)
    {
        const std::string quiet = "(" + command + ") >/dev/null 2>&1";
        if (std::system(quiet.c_str()) != 0) {
            throw std::runtime_error("failed: " + command);
        }
    }

private:
    static std::string NewKey(const std::string& key)
    {
        return "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout '" + key + "'";
    }

    void MakeRoot(const std::string& name, const std::string& subject) const
    {
        Run(NewKey(Path(name + ".key")) + " -x509 -days 2 -subj '/CN=" + subject + "' -out '" + Path(name + ".pem") +
            "'");
        ::chmod(Path(name + ".key").c_str(), 0600);
    }

    void MakeSigned(const std::string& name, const std::string& subject, const std::string& issuer,
                    const std::string& extension) const
    {
        fDirectory.Write(name + ".ext", extension + "\n");
        Run(NewKey(Path(name + ".key")) + " -subj '/CN=" + subject + "' -out '" + Path(name + ".csr") + "'");
        Run("openssl x509 -req -days 2 -in '" + Path(name + ".csr") + "' -CA '" + Path(issuer + ".pem") + "' -CAkey '" +
            Path(issuer + ".key") + "' -CAcreateserial -extfile '" + Path(name + ".ext") + "' -out '" +
            Path(name + ".pem") + "'");
        ::chmod(Path(name + ".key").c_str(), 0600);
    }

    TTemporaryDirectory fDirectory;
};

} // namespace test
} // namespace NQOVKSV20
