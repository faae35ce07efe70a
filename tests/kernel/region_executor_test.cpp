// The region manager's dependency order and ready sets, and both executors on a
// chain, a diamond and a cycle; the worker pool's use of its threads, its
// failure propagation and its shutdown.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "kernel/multi_threaded_executor.hpp"
#include "kernel/region_manager.hpp"
#include "kernel/single_threaded_executor.hpp"
#include "kernel/thread_pool.hpp"

namespace korvel::kernel {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Builds a manager from (name, dependency names) pairs; dependencies name regions
// of the same list.
struct Graph {
    // Owns the regions. The pointers kept in the dependency lists refer to these objects, so they
    // are valid only as long as the graph is.
    RegionManager manager;
    // Regions may hold the address of this member, so a graph must stay where it was built.
    ir::Region outside;  // a region the manager does not own

    // Works in two passes, because a shape may name a dependency before the region itself appears,
    // as the diamond does with its sink in first place.
    explicit Graph(const std::vector<std::pair<std::string, std::vector<std::string>>>& shape) {
        outside.name = "outside";
        std::map<std::string, ir::Region*> by_name;
        for (const auto& [name, dependencies] : shape) {
            auto region = std::make_unique<ir::Region>();
            region->name = name;
            // The raw pointer is noted before ownership goes to the manager. If a name occurs
            // twice, the later region replaces the earlier one in this map.
            by_name[name] = region.get();
            manager.add_region(std::move(region));
        }
        // An unknown dependency name makes at() throw, so a typing error in a shape stops the test
        // instead of silently losing an edge.
        for (const auto& [name, dependencies] : shape)
            for (const std::string& dependency : dependencies)
                by_name[name]->dependencies.push_back(dependency == "outside" ? &outside : by_name.at(dependency));
    }
};

std::vector<std::string> names(const std::vector<ir::Region*>& regions) {
    std::vector<std::string> result;
    for (const ir::Region* region : regions) result.push_back(region->name);
    return result;
}

// Records the regions a callback saw, safe for concurrent calls.
struct Recorder {
    // Guards order and threads, which several workers may update at the same time.
    std::mutex mutex;
    std::vector<std::string> order;
    std::set<std::thread::id> threads;

    RegionCallback callback() {
        // Captures the recorder by address, so the recorder has to outlive the run that uses the
        // callback.
        return [this](ir::Region* region) {
            std::lock_guard lock(mutex);
            order.push_back(region->name);
            threads.insert(std::this_thread::get_id());
        };
    }
    // Reads without the lock and is therefore meant for use after the run has finished. A name
    // that never ran gives order.size(), one past the last position.
    std::size_t position(const std::string& name) const {
        return static_cast<std::size_t>(std::find(order.begin(), order.end(), name) - order.begin());
    }
};

// Listed with the sink first, so plain insertion order would break the dependencies and cannot
// pass for a correct result.
const std::vector<std::pair<std::string, std::vector<std::string>>> kDiamond = {
    {"sink", {"left", "right"}}, {"left", {"source"}}, {"right", {"source"}}, {"source", {}}};

TEST(RegionManager, OrderAndReadySets) {
    Graph graph({{"A", {}}, {"B", {}}, {"C", {"A"}}});
    // A and B are independent and keep the order in which they were added; C follows because it
    // needs A.
    EXPECT_THAT(names(graph.manager.get_execution_order()), ElementsAre("A", "B", "C"));
    EXPECT_THAT(names(graph.manager.get_ready_regions()), ElementsAre("A", "B"));
    graph.manager.mark_region_executed("A");
    // Marking A does two things: it opens the way for C, and it takes A itself out of the ready
    // set.
    EXPECT_THAT(names(graph.manager.get_ready_regions()), ElementsAre("B", "C"));

    Graph diamond(kDiamond);
    // Left and right become available together once source is done and come out in list order.
    EXPECT_THAT(names(diamond.manager.get_execution_order()), ElementsAre("source", "left", "right", "sink"));
    EXPECT_THAT(names(diamond.manager.get_ready_regions()), ElementsAre("source"));
}

TEST(RegionManager, DependenciesOutsideTheManagerAreIgnored) {
    Graph graph({{"A", {"outside"}}, {"B", {"A", "outside"}}});
    EXPECT_THAT(names(graph.manager.get_execution_order()), ElementsAre("A", "B"));
    // A is ready although its outside dependency has never been marked as run; B still waits, but
    // only for A.
    EXPECT_THAT(names(graph.manager.get_ready_regions()), ElementsAre("A"));
    EXPECT_TRUE(graph.manager.find_dependency_cycle().empty());
}

TEST(RegionManager, LookupMarkingAndClear) {
    Graph graph({{"A", {}}, {"A", {}}, {"B", {}}});
    // A null region is ignored, so the count stays at three.
    graph.manager.add_region(nullptr);
    EXPECT_EQ(graph.manager.region_count(), 3u);
    // With a duplicate name, the lookup returns the region that was added first.
    EXPECT_EQ(graph.manager.find_region("A"), graph.manager.regions()[0].get());
    EXPECT_EQ(graph.manager.find_region("a"), nullptr);
    // Marking a name that no region carries leaves no trace, as the next check shows.
    graph.manager.mark_region_executed("nobody");
    EXPECT_FALSE(graph.manager.is_region_executed("nobody"));
    graph.manager.mark_region_executed("A");
    graph.manager.mark_region_executed("B");
    EXPECT_TRUE(graph.manager.all_regions_executed());  // both regions named A count as run
    graph.manager.reset_region_states();
    EXPECT_FALSE(graph.manager.all_regions_executed());
    graph.manager.clear();
    EXPECT_TRUE(graph.manager.empty());
    // With no regions left there is nothing outstanding, so an empty manager counts as fully
    // executed.
    EXPECT_TRUE(graph.manager.all_regions_executed());
    EXPECT_TRUE(graph.manager.get_execution_order().empty());
}

TEST(RegionManager, CyclesAreReportedWithTheirRegions) {
    struct Case {
        std::vector<std::pair<std::string, std::vector<std::string>>> shape;
        // Members only, without the regions that merely lead to or hang off the cycle. In the
        // third row B needs D, D needs C and C needs B, while A is just a dependency and E just a
        // dependent, so neither may be reported.
        std::vector<std::string> cycle_members;
    };
    const Case cases[] = {
        {{{"A", {}}, {"B", {"C"}}, {"C", {"B"}}}, {"B", "C"}},
        {{{"self", {"self"}}}, {"self"}},
        {{{"A", {}}, {"B", {"A", "D"}}, {"C", {"B"}}, {"D", {"C"}}, {"E", {"D"}}}, {"B", "C", "D"}},
    };
    for (const Case& c : cases) {
        Graph graph(c.shape);
        try {
            graph.manager.get_execution_order();
            // Records a failure and carries on without throwing, so it cannot be mistaken for the
            // expected exception.
            ADD_FAILURE() << "no cycle reported";
        } catch (const RegionCycleError& error) {
            const auto& cycle = error.cycle();
            // Even a region that depends on itself is reported with two entries, its name at the
            // start and again at the end.
            ASSERT_GE(cycle.size(), 2u);
            EXPECT_EQ(cycle.front(), cycle.back());
            // Sets are compared because the cycle may start at any of its members and repeats the
            // first one. The size check that follows rules out further repeats: three members give
            // four entries.
            EXPECT_EQ(std::set<std::string>(cycle.begin(), cycle.end()),
                      std::set<std::string>(c.cycle_members.begin(), c.cycle_members.end()));
            EXPECT_EQ(cycle.size(), c.cycle_members.size() + 1);
            for (const std::string& member : c.cycle_members)
                EXPECT_THAT(error.what(), ::testing::HasSubstr(member));
            EXPECT_THAT(error.what(), ::testing::StartsWith("region dependency cycle: "));
        }
    }
}

TEST(Executors, ChainAndDiamondGiveTheSameResults) {
    const std::vector<std::vector<std::pair<std::string, std::vector<std::string>>>> shapes = {
        kDiamond,
        {{"A", {}}, {"B", {"A"}}, {"C", {"B"}}, {"D", {"C"}}},
        {{"a", {}}, {"b", {}}, {"c", {}}, {"d", {}}, {"e", {"a", "b", "c", "d"}}},
    };
    for (const auto& shape : shapes) {
        // Each executor gets its own graph. The executed marks live in the manager, and the
        // multi-threaded executor skips marked regions, so on a shared graph it would find nothing
        // left to run.
        Graph sequential_graph(shape);
        Recorder sequential;
        SingleThreadedExecutor single;
        single.execute_regions(sequential_graph.manager, sequential.callback());

        Graph parallel_graph(shape);
        Recorder parallel;
        // Three workers are fewer than the four independent regions of the last shape, so that
        // batch cannot have a worker for each region.
        MultiThreadedExecutor multi(3);
        multi.execute_regions(parallel_graph.manager, parallel.callback());

        EXPECT_EQ(single.executed_count(), shape.size());
        EXPECT_EQ(multi.executed_count(), shape.size());
        EXPECT_TRUE(sequential_graph.manager.all_regions_executed());
        EXPECT_TRUE(parallel_graph.manager.all_regions_executed());
        // Left and right may finish in either order on several threads, so only the contents are
        // compared. A multiset also exposes a region that ran twice.
        EXPECT_EQ(std::multiset<std::string>(sequential.order.begin(), sequential.order.end()),
                  std::multiset<std::string>(parallel.order.begin(), parallel.order.end()));
        // Every region ran after all the regions it depends on, in both runs.
        for (const auto& [name, dependencies] : shape)
            for (const std::string& dependency : dependencies) {
                EXPECT_LT(sequential.position(dependency), sequential.position(name));
                EXPECT_LT(parallel.position(dependency), parallel.position(name));
            }
    }
}

TEST(Executors, CycleIsReportedBeforeAnythingRuns) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> shape = {
        {"A", {}}, {"B", {"C"}}, {"C", {"B"}}};
    // The array elements are built in place from temporaries, since the owning pointers cannot be
    // copied.
    std::unique_ptr<ExecutionStrategy> executors[] = {std::make_unique<SingleThreadedExecutor>(),
                                                      std::make_unique<MultiThreadedExecutor>(2)};
    for (auto& executor : executors) {
        Graph graph(shape);
        Recorder recorder;
        EXPECT_THROW(executor->execute_regions(graph.manager, recorder.callback()), RegionCycleError)
            << executor->name();
        // Region A depends on nothing and could have run, so an empty record shows that the cycle
        // is found before the first callback.
        EXPECT_TRUE(recorder.order.empty()) << executor->name();
        EXPECT_FALSE(graph.manager.is_region_executed("A"));
    }
}

TEST(Executors, FailureOfARegionReachesTheCaller) {
    std::unique_ptr<ExecutionStrategy> executors[] = {std::make_unique<SingleThreadedExecutor>(),
                                                      std::make_unique<MultiThreadedExecutor>(4)};
    for (auto& executor : executors) {
        Graph graph(kDiamond);
        // Atomic because the callback can run on several workers at once.
        std::atomic<int> calls{0};
        auto failing = [&calls](ir::Region* region) {
            // Counted before the throw, so the failing call is included in the total.
            ++calls;
            if (region->name == "left") throw std::runtime_error("left failed");
        };
        try {
            executor->execute_regions(graph.manager, failing);
            ADD_FAILURE() << executor->name() << ": no failure";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "left failed");
        }
        // A region is marked only after its callback returns normally: source is marked, left is
        // not, and sink stays blocked behind left.
        EXPECT_TRUE(graph.manager.is_region_executed("source"));
        EXPECT_FALSE(graph.manager.is_region_executed("left"));
        EXPECT_FALSE(graph.manager.is_region_executed("sink"));
        // Running in sequence stops after source and left, which makes two calls. In parallel,
        // right belongs to the same batch as left and may run as well, which makes three. A fourth
        // call would mean that sink ran despite the failure.
        EXPECT_LE(calls.load(), 3);
    }
}

TEST(Executors, IdentityAndSkippingOfMarkedRegions) {
    SingleThreadedExecutor single;
    MultiThreadedExecutor multi(2);
    EXPECT_EQ(single.mode(), 0u);
    EXPECT_EQ(single.name(), "single-threaded");
    EXPECT_TRUE(single.is_deterministic());
    EXPECT_EQ(multi.mode(), 1u);
    EXPECT_EQ(multi.name(), "multi-threaded");
    EXPECT_FALSE(multi.is_deterministic());

    Graph graph({{"A", {}}, {"B", {"A"}}});
    // The mark is set by hand, without A having run, to separate the executors: the multi-threaded
    // one starts from the ready set and sees only B.
    graph.manager.mark_region_executed("A");
    Recorder parallel;
    multi.execute_regions(graph.manager, parallel.callback());
    EXPECT_THAT(parallel.order, ElementsAre("B"));
    Recorder sequential;
    // By now both regions are marked, B through the run above, and the single-threaded executor
    // still runs both.
    single.execute_regions(graph.manager, sequential.callback());
    EXPECT_THAT(sequential.order, ElementsAre("A", "B"));  // the sequential order ignores marks
}

TEST(Executors, BatchesOfOneAndStoppedPoolsRunOnTheCallingThread) {
    const auto caller = std::this_thread::get_id();
    {
        // In a chain only one region is ready at a time, so each batch has a single member and the
        // two workers are never used.
        Graph chain({{"A", {}}, {"B", {"A"}}});
        Recorder recorder;
        MultiThreadedExecutor multi(2);
        multi.execute_regions(chain.manager, recorder.callback());
        EXPECT_THAT(recorder.threads, ElementsAre(caller));
    }
    {
        Graph wide({{"A", {}}, {"B", {}}, {"C", {}}});
        Recorder recorder;
        MultiThreadedExecutor multi(2);
        // After shutdown the three regions still run, but on the caller, as the recorded thread id
        // and the count of three confirm.
        multi.shutdown();
        EXPECT_FALSE(multi.is_running());
        multi.execute_regions(wide.manager, recorder.callback());
        EXPECT_THAT(recorder.threads, ElementsAre(caller));
        EXPECT_EQ(multi.executed_count(), 3u);
    }
    {
        Graph wide({{"A", {}}, {"B", {}}, {"C", {}}});
        Recorder recorder;
        MultiThreadedExecutor source(2);
        // Moving takes the workers along. The source is left with none and still has to run
        // regions, while the target keeps both threads running.
        MultiThreadedExecutor target(std::move(source));
        EXPECT_EQ(source.thread_count(), 0u);  // NOLINT(bugprone-use-after-move)
        EXPECT_FALSE(source.is_running());
        source.execute_regions(wide.manager, recorder.callback());
        EXPECT_THAT(recorder.threads, ElementsAre(caller));
        EXPECT_EQ(target.thread_count(), 2u);
        EXPECT_TRUE(target.is_running());
    }
}

TEST(Executors, WideBatchUsesEveryWorker) {
    constexpr std::size_t kThreads = 4;
    std::vector<std::pair<std::string, std::vector<std::string>>> shape;
    // No dependencies, so all regions are ready together and form one batch as wide as the pool.
    for (std::size_t i = 0; i < kThreads; ++i) shape.push_back({"r" + std::to_string(i), {}});
    Graph graph(shape);
    // Every callback waits until all four are running at once, which only
    // happens when each region has a worker of its own.
    std::mutex mutex;
    std::condition_variable all_arrived;
    std::size_t arrived = 0;
    bool together = true;
    std::set<std::thread::id> threads;
    MultiThreadedExecutor multi(kThreads);
    multi.execute_regions(graph.manager, [&](ir::Region*) {
        // A unique_lock is needed because the wait releases the mutex; with it held throughout, no
        // second callback could ever arrive.
        std::unique_lock lock(mutex);
        threads.insert(std::this_thread::get_id());
        // The last one to arrive wakes the others. Its own wait returns at once, since the
        // condition already holds.
        if (++arrived == kThreads) all_arrived.notify_all();
        // The limit turns a missing worker into a failed check. Without it, the callbacks would
        // wait for each other forever.
        if (!all_arrived.wait_for(lock, std::chrono::seconds(10), [&] { return arrived == kThreads; }))
            together = false;
    });
    EXPECT_TRUE(together);
    EXPECT_EQ(threads.size(), kThreads);
    // The calling thread must not appear: a batch of several regions is left entirely to the
    // workers.
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

TEST(ThreadPool, RunsEverythingWaitsAndJoins) {
    // Declared ahead of the pool's scope, so it still exists while the destructor works through
    // the remaining tasks.
    std::atomic<int> done{0};
    {
        ThreadPool pool(3);
        EXPECT_EQ(pool.thread_count(), 3u);
        EXPECT_TRUE(pool.is_running());
        for (int i = 0; i < 200; ++i) pool.submit([&done] { ++done; });
        pool.wait_all();
        EXPECT_EQ(done.load(), 200);
        // These tasks are submitted without a wait, and each sleeps briefly so that work is still
        // likely to be queued when the scope ends. Reaching 250 means that the destructor dropped
        // none of them.
        for (int i = 0; i < 50; ++i)
            pool.submit([&done] {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
                ++done;
            });
    }  // the destructor finishes the queued tasks and joins the workers
    EXPECT_EQ(done.load(), 250);
    // The default size depends on the machine, so only the lower bound is checked. An explicit
    // request for zero threads is raised to exactly one; without any worker, queued tasks would
    // never run.
    EXPECT_GE(ThreadPool().thread_count(), 1u);
    EXPECT_EQ(ThreadPool(0).thread_count(), 1u);
}

TEST(ThreadPool, FirstFailureIsRethrownOnceByWaitAll) {
    ThreadPool pool(2);
    std::atomic<int> done{0};
    // Submitted first, so the ten tasks after it show that a worker survives a throwing task and
    // keeps taking work.
    pool.submit([] { throw std::logic_error("task failed"); });
    for (int i = 0; i < 10; ++i) pool.submit([&done] { ++done; });
    EXPECT_THROW(pool.wait_all(), std::logic_error);
    // The exception is raised only once the queue has been worked off, so all ten increments are
    // visible already.
    EXPECT_EQ(done.load(), 10);
    // The stored failure was handed over by the first call, and the pool remains usable
    // afterwards.
    EXPECT_NO_THROW(pool.wait_all());
    pool.shutdown();
    EXPECT_FALSE(pool.is_running());
    pool.submit([&done] { ++done; });  // runs on the caller once shut down
    // No wait is needed before this check, because the task has already finished when submit
    // returns.
    EXPECT_EQ(done.load(), 11);
}

}  // namespace
}  // namespace korvel::kernel
