#pragma once

#include <cstddef>
#include <memory>
#include <utility>

#include <boost/system/error_code.hpp>

namespace NQOVKSV20 {

// A completion handler of a TLS operation with its type erased, so that the
// TLS module and the program share no template over it. Move-only, as the
// handlers of composed operations are; called once.
class TWbemTlsCompletion {
public:
    TWbemTlsCompletion() = default;
    template <class THandler>
    explicit TWbemTlsCompletion(THandler&& handler)
        : fCall(new TCall<typename std::decay<THandler>::type>(std::forward<THandler>(handler)))
    {
    }

    void operator()(const boost::system::error_code& error, std::size_t size)
    {
        std::unique_ptr<TCallBase> call(std::move(fCall));
        call->Invoke(error, size);
    }

private:
    struct TCallBase {
        virtual ~TCallBase() = default;
        virtual void Invoke(const boost::system::error_code& error, std::size_t size) = 0;
    };
    template <class THandler> struct TCall : TCallBase {
        explicit TCall(THandler&& handler) : fHandler(std::move(handler)) {}
        explicit TCall(const THandler& handler) : fHandler(handler) {}
        void Invoke(const boost::system::error_code& error, std::size_t size) override
        {
            std::move(fHandler)(error, size);
        }
        THandler fHandler;
    };

    std::unique_ptr<TCallBase> fCall;
};

} // namespace NQOVKSV20
