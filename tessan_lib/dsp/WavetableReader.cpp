#include "dsp/WavetableReader.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace tessan
{
namespace
{
struct Registry
{
    std::mutex lock;
    std::vector<WavetableReader*> readers;
};

Registry& registry()
{
    static Registry r;
    return r;
}
} // namespace

WavetableReader::WavetableReader()
{
    auto& r = registry();
    const std::lock_guard<std::mutex> guard (r.lock);
    r.readers.push_back (this);
}

WavetableReader::~WavetableReader()
{
    auto& r = registry();
    const std::lock_guard<std::mutex> guard (r.lock);
    r.readers.erase (std::remove (r.readers.begin(), r.readers.end(), this), r.readers.end());
}

void WavetableReader::waitForReadersToLeave()
{
    auto& r = registry();
    const std::lock_guard<std::mutex> guard (r.lock);
    for (auto* reader : r.readers)
    {
        // seq_cst pairs with the store in beginRead(): a reader seen outside a read
        // loads the new pointer on its next read.
        const auto seen = reader->activity.load (std::memory_order_seq_cst);
        if ((seen & 1u) == 0)
            continue;
        while (reader->activity.load (std::memory_order_acquire) == seen)
            std::this_thread::yield();
    }
}
} // namespace tessan
