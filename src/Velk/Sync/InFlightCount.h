#pragma once

#include <memory>

namespace velk {

// How many coroutines of one object are under way. Each holds a token for its whole run; a token
// stays safe to drop after the object went away, since a suspended coroutine outlives it.
class InFlightCount {
public:
    class Token {
    public:
        explicit Token(std::shared_ptr<int> count)
            : m_count(std::move(count))
        {
            ++*m_count;
        }
        ~Token() { --*m_count; }
        Token(const Token&) = delete;
        Token& operator=(const Token&) = delete;

    private:
        std::shared_ptr<int> m_count;
    };

    Token enter() const { return Token(m_count); }
    bool any() const { return *m_count > 0; }

private:
    std::shared_ptr<int> m_count = std::make_shared<int>(0);
};

} // namespace velk
