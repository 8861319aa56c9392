#pragma once
// The time the program's windows have gone without input: a key, a click, a
// move of the mouse or the wheel over them. After the chosen number of
// minutes without any, `idle` runs once; the count starts again with the
// next input.

#include <chrono>
#include <functional>
#include <memory>

class IdleInputFilter;

class TIdleWatch {
public:
    explicit TIdleWatch(std::function<void()> idle);
    ~TIdleWatch();
    TIdleWatch(const TIdleWatch&) = delete;
    TIdleWatch& operator=(const TIdleWatch&) = delete;

    // 0: never. The count starts again now.
    void SetMinutes(int minutes);
    // Starts the count again, as an input does.
    void Restart();

    // Tests make a minute shorter (zero: a real one again).
    static void SetMinuteLengthForTests(std::chrono::milliseconds length);

private:
    std::unique_ptr<IdleInputFilter> Filter;
};
