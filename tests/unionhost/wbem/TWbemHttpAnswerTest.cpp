// How an answer is framed: whole with its length, chunked piece by piece,
// or to the connection's end; and that a failed send ends the writing.
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "unionhost/wbem/TWbemHttpAnswer.h"

namespace NQOVKSV20 {
namespace test {
namespace {

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// Records each send as one string; throws at the send numbered fFailAt.
struct RecordingSend {
    std::vector<std::string> fSent;
    // Counts from one; zero means no send fails. A failed send is not recorded, so the count stays
    // put and any later send throws as well.
    std::size_t fFailAt = 0;

    // The function keeps a pointer to this object, which must outlive the answer and stay where it
    // is.
    TWbemHttpAnswer::TSend Get()
    {
        return [this](const std::string& head, const std::string& body, const std::string& tail) {
            if (fFailAt != 0 && fSent.size() + 1 == fFailAt) {
                throw std::runtime_error("connection gone");
            }
            fSent.push_back(head + body + tail);
        };
    }
    std::string All() const
    {
        std::string all;
        for (const std::string& sent : fSent) {
            all += sent;
        }
        return all;
    }
};

// The body of a chunked message, its chunks joined.
std::string Unchunk(const std::string& message)
{
    // Goes from one hexadecimal size line to the next until a size of zero, so the message must be
    // complete. In a body of 6, CRLF, <CIM/>, CRLF, 0 the first line ends at 1, the data starts at
    // 3 and the next size is at 1 + 2 + 6 + 2 = 11.
    std::string body;
    std::string::size_type at = message.find("\r\n\r\n") + 4;
    while (true) {
        const std::string::size_type end = message.find("\r\n", at);
        const std::size_t size = std::stoul(message.substr(at, end - at), nullptr, 16);
        if (size == 0) {
            return body;
        }
        body += message.substr(end + 2, size);
        at = end + 2 + size + 2;
    }
}

// The body stays below the limit of 1024, so its length is known before anything is sent, and head
// and body leave in a single send.
TEST(TWbemHttpAnswerTest, AShortBodyGoesOutWholeWithItsLength)
{
    std::string storage;
    RecordingSend send;
    TWbemHttpAnswer answer(storage, 1024, true, send.Get());
    answer.AddHeader("CIMOperation", "MethodResponse");
    answer.GetBody().Append("<CIM/>");
    answer.Finish();
    ASSERT_EQ(1u, send.fSent.size());
    EXPECT_EQ("HTTP/1.1 200 OK\r\nCIMOperation: MethodResponse\r\nContent-Length: 6\r\n\r\n<CIM/>", send.fSent[0]);
}

TEST(TWbemHttpAnswerTest, ALongBodyGoesOutChunkedInPiecesOfBoundedSize)
{
    std::string storage;
    RecordingSend send;
    std::string body;
    {
        // The 500 lines are 17 to 19 bytes long, 9390 in total, which is about nine times the
        // limit and so must be split.
        TWbemHttpAnswer answer(storage, 1024, true, send.Get());
        answer.SetKeepAlive(false);
        for (int i = 0; i < 500; ++i) {
            const std::string line = "<VALUE>" + std::to_string(i) + "</VALUE>\n";
            answer.GetBody().Append(line);
            body += line;
        }
        answer.Finish();
    }
    ASSERT_GT(send.fSent.size(), 5u);
    EXPECT_THAT(send.fSent[0], StartsWith("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n"));
    for (const std::string& piece : send.fSent) {
        // The extra 128 bytes leave room for the headers and the chunk framing around the data.
        EXPECT_LT(piece.size(), 1024u + 128u);
    }
    EXPECT_EQ(body, Unchunk(send.All()));
    // The buffer must not grow with the body: it stays below twice the limit although more than
    // nine times the limit went through it.
    EXPECT_LT(storage.capacity(), 2048u);
}

// The third argument false stands for a client without chunked transfer. Forty bytes exceed the
// limit of 16, so the headers leave before the length is known, and closing the connection is what
// marks the end.
TEST(TWbemHttpAnswerTest, AnHttp10ClientGetsTheBodyUntilTheConnectionEnds)
{
    std::string storage;
    RecordingSend send;
    TWbemHttpAnswer answer(storage, 16, false, send.Get());
    answer.GetBody().Append(std::string(40, 'x'));
    answer.Finish();
    EXPECT_FALSE(answer.IsKeptAlive());
    const std::string all = send.All();
    EXPECT_THAT(all, Not(HasSubstr("chunked")));
    EXPECT_THAT(all, Not(HasSubstr("Content-Length")));
    EXPECT_THAT(all, HasSubstr("Connection: close\r\n\r\n" + std::string(40, 'x')));
}

// The first send has already carried the status line, so HasStarted must be true: a caller can no
// longer replace this answer with an error. The exception has to come out of Append and end the
// loop.
TEST(TWbemHttpAnswerTest, AFailedSendEndsTheWritingAndMarksTheAnswerBegun)
{
    std::string storage;
    RecordingSend send;
    send.fFailAt = 2;
    TWbemHttpAnswer answer(storage, 16, true, send.Get());
    EXPECT_THROW(
        {
            for (int i = 0; i < 10; ++i) {
                answer.GetBody().Append(std::string(16, 'x'));
            }
        },
        std::runtime_error);
    EXPECT_TRUE(answer.HasStarted());
    EXPECT_EQ(1u, send.fSent.size());
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
