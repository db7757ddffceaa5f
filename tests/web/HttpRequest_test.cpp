// A request's head as the agent server reads it, whoever sent it: "X" alone once aborted the server.
#include "HttpRequest.h"

#include <gtest/gtest.h>

TEST(ParseHttpHead, AnythingButARequestIsRefusedWithItsStatus)
{
    // Each case names what is wrong, gives the head as received and gives the expected status: 400
    // for a malformed line or field, 505 for a major version other than 1, and 501 for a chunked
    // body.
    const struct
    {
        const char* what;
        const char* head;
        // Zero means the head must be read as a request; any other value is the exact Status its
        // refusal must carry.
        int status; // 0: read
    } cases[] = {
        {"a request line without a space", "X", 400},
        {"nothing at all", "", 400},
        {"one space only", "POST /mcp", 400},
        {"no version", "POST /mcp HTTP", 400},
        {"a target with a blank", "POST /m cp HTTP/1.1", 400},
        {"another major version", "POST /mcp HTTP/2.0", 505},
        {"a method with a bad byte", "PO(ST /mcp HTTP/1.1", 400},
        {"a field without a colon", "POST /mcp HTTP/1.1\r\nHost 127.0.0.1", 400},
        {"a field without a name", "POST /mcp HTTP/1.1\r\n: value", 400},
        {"a folded field", "POST /mcp HTTP/1.1\r\nX-A: 1\r\n  more", 400},
        {"a length that is no number", "POST /mcp HTTP/1.1\r\nContent-Length: -1", 400},
        {"a length past any body", "POST /mcp HTTP/1.1\r\nContent-Length: 99999999999999999999", 400},
        {"two lengths that differ", "POST /mcp HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 6", 400},
        {"a chunked body", "POST /mcp HTTP/1.1\r\nTransfer-Encoding: chunked", 501},
        {"a plain request", "POST /mcp HTTP/1.1\r\nContent-Length: 5", 0},
        {"the same length twice", "POST /mcp HTTP/1.1\r\nContent-Length: 5\r\ncontent-length: 5", 0},
        {"bare line feeds", "GET /mcp?x=1 HTTP/1.0\nHost: a", 0},
    };
    for (const auto& c : cases) {
        const auto head = ParseHttpHead(c.head);
        // If a refusal was expected but a request came back, ADD_FAILURE records it and the loop
        // goes on to the remaining cases.
        if (c.status == 0)
            EXPECT_TRUE(std::holds_alternative<THttpHead>(head)) << c.what;
        else if (const auto* refusal = std::get_if<THttpRefusal>(&head))
            EXPECT_EQ(refusal->Status, c.status) << c.what;
        else
            ADD_FAILURE() << c.what << ": read as a request";
    }
}

TEST(ParseHttpHead, ARequestKeepsItsMethodTargetFieldsAndLength)
{
    const auto head =
        ParseHttpHead("POST /mcp?session=1 HTTP/1.1\r\nHost: 127.0.0.1:9\r\n"
                      "Authorization:   Bearer 00ff  \r\nContent-Length: 42\r\nAccept: a\r\nAccept: b");
    // ASSERT stops here if the head was refused, so the std::get below cannot throw.
    ASSERT_TRUE(std::holds_alternative<THttpHead>(head));
    const THttpHead& request = std::get<THttpHead>(head);
    EXPECT_EQ(request.Method, "POST");
    EXPECT_EQ(request.Target, "/mcp?session=1");
    EXPECT_EQ(request.BodyLength, 42u);
    // The keys are lower-case field names, and the values lose the blanks around them but keep the
    // one inside: "   Bearer 00ff  " becomes "Bearer 00ff".
    EXPECT_EQ(request.Headers.at("authorization"), "Bearer 00ff");
    EXPECT_EQ(request.Headers.at("host"), "127.0.0.1:9");
    EXPECT_EQ(request.Headers.at("accept"), "a, b") << "a field given twice is one list";
}
