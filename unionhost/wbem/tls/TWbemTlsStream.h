#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/buffers_prefix.hpp>
#include <boost/beast/core/tcp_stream.hpp>

#include "unionhost/wbem/tls/IWbemTlsConnection.h"
#include "unionhost/wbem/tls/IWbemTlsContext.h"

namespace NQOVKSV20 {

// A TLS stream over a TCP stream as Beast and Asio take streams (an
// asynchronous read and write stream, its lowest layer the TCP stream for
// deadlines and closing), over a connection of the TLS module. Movable: the
// TCP stream and the connection stay where they are.
class TWbemTlsStream {
public:
    typedef boost::beast::tcp_stream next_layer_type;
    typedef next_layer_type::executor_type executor_type;

    // Gathered writes are copied into one TLS record of up to this size.
    static constexpr std::size_t kCoalesceBytes = 16 * 1024;

    TWbemTlsStream(boost::beast::tcp_stream&& stream, IWbemTlsContext& context)
        : fStream(new boost::beast::tcp_stream(std::move(stream))), fConnection(context.Connect(*fStream))
    {
    }

    executor_type get_executor() { return fStream->get_executor(); }
    next_layer_type& next_layer() { return *fStream; }
    const IWbemTlsConnection& GetConnection() const { return *fConnection; }

    template <class THandler>
    BOOST_ASIO_INITFN_RESULT_TYPE(THandler, void(boost::system::error_code))
    async_handshake(THandler&& handler)
    {
        return boost::asio::async_initiate<THandler, void(boost::system::error_code)>(
            [this](auto&& completion) { fConnection->AsyncHandshake(Complete(std::move(completion))); }, handler);
    }

    template <class THandler>
    BOOST_ASIO_INITFN_RESULT_TYPE(THandler, void(boost::system::error_code))
    async_shutdown(THandler&& handler)
    {
        return boost::asio::async_initiate<THandler, void(boost::system::error_code)>(
            [this](auto&& completion) { fConnection->AsyncShutdown(Complete(std::move(completion))); }, handler);
    }

    template <class TBuffers, class THandler>
    BOOST_ASIO_INITFN_RESULT_TYPE(THandler, void(boost::system::error_code, std::size_t))
    async_read_some(const TBuffers& buffers, THandler&& handler)
    {
        return boost::asio::async_initiate<THandler, void(boost::system::error_code, std::size_t)>(
            [this](auto&& completion, const TBuffers& into) {
                fConnection->AsyncReadSome(First<boost::asio::mutable_buffer>(into), Complete(std::move(completion)));
            },
            handler, buffers);
    }

    template <class TBuffers, class THandler>
    BOOST_ASIO_INITFN_RESULT_TYPE(THandler, void(boost::system::error_code, std::size_t))
    async_write_some(const TBuffers& buffers, THandler&& handler)
    {
        return boost::asio::async_initiate<THandler, void(boost::system::error_code, std::size_t)>(
            [this](auto&& completion, const TBuffers& from) {
                fConnection->AsyncWriteSome(Gather(from), Complete(std::move(completion)));
            },
            handler, buffers);
    }

private:
    template <class TBuffer, class TBuffers> static TBuffer First(const TBuffers& buffers)
    {
        for (auto it = boost::asio::buffer_sequence_begin(buffers); it != boost::asio::buffer_sequence_end(buffers);
             ++it) {
            if (TBuffer(*it).size() != 0) {
                return TBuffer(*it);
            }
        }
        return TBuffer();
    }

    // A large first piece goes as it is; small pieces are copied together.
    template <class TBuffers> boost::asio::const_buffer Gather(const TBuffers& buffers)
    {
        const boost::asio::const_buffer first = First<boost::asio::const_buffer>(buffers);
        if (first.size() >= kCoalesceBytes || boost::asio::buffer_size(buffers) == first.size()) {
            return first;
        }
        fGathered.resize(kCoalesceBytes);
        const std::size_t size = boost::asio::buffer_copy(boost::asio::buffer(fGathered),
                                                          boost::beast::buffers_prefix(kCoalesceBytes, buffers));
        return boost::asio::const_buffer(fGathered.data(), size);
    }

    // The handler called as Asio calls handlers: through its executor (else
    // the stream's), with the size when it takes one.
    template <class THandler> TWbemTlsCompletion Complete(THandler&& handler)
    {
        auto executor = boost::asio::get_associated_executor(handler, fStream->get_executor());
        return TWbemTlsCompletion([handler = std::move(handler), executor](const boost::system::error_code& error,
                                                                           std::size_t size) mutable {
            if constexpr (std::is_invocable<std::decay_t<THandler>, boost::system::error_code, std::size_t>::value) {
                boost::asio::dispatch(executor, boost::beast::bind_front_handler(std::move(handler), error, size));
            } else {
                (void)size;
                boost::asio::dispatch(executor, boost::beast::bind_front_handler(std::move(handler), error));
            }
        });
    }

    std::unique_ptr<boost::beast::tcp_stream> fStream;
    std::unique_ptr<IWbemTlsConnection> fConnection;
    std::vector<char> fGathered;
};

} // namespace NQOVKSV20
