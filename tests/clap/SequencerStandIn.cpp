// A stand-in for the ALSA sequencer device, preloaded into a host under test on machines whose
// kernel has no sequencer (no /dev/snd/seq): hosts such as Qtractor refuse to start their engine
// without one. While /dev/snd/seq does not exist, opening it gives a descriptor of our own (an
// eventfd, so poll and fcntl work on it), and the device's ioctls, reads, writes and close on that
// descriptor are served here, from the kernel's user-space interface in <sound/asequencer.h>.
//
// It serves what one application needs to come up: its clients and ports, queues with their
// tempo, timer and a clock that runs while started, subscriptions and the queries over all of
// them. Events written are taken and dropped (there is no MIDI to route), and nothing ever
// arrives to be read. An ioctl it does not serve answers ENOTTY and is named on stderr once.
// Set VARNEL_SEQ_TRACE=1 to see every request served.
#include <dlfcn.h>
#include <fcntl.h>
#include <sound/asequencer.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace {

// Replaces open, ioctl, read, write and close for the whole process and diverts the calls that
// concern the sequencer device to one shared object. An open of this path creates a client and
// marks its descriptor as owned; later calls check that mark first and go on to the next
// definition of the function when it is not set. For an owned descriptor, ioctl and write find the
// client by descriptor and work on the maps of clients, ports, queues and subscriptions under a
// single mutex. Queue positions are computed from the clock when asked for, so no thread runs
// here. Closing the descriptor removes what its client held.
constexpr const char* kDevicePath = "/dev/snd/seq";
// Opened clients get ids from here up to kMaxClients - 1, so 128 to 191, and 64 can be open at
// once.
constexpr int kFirstUserClient = 128;
constexpr int kMaxQueues = 32;
constexpr int kMaxClients = 192;
// Port numbers therefore end at 253, which keeps 255 free as the value that starts a port query
// over.
constexpr int kMaxPorts = 254;
// Sets the size of the ownership table, which is indexed by descriptor; Open refuses a descriptor
// beyond it.
constexpr int kMaxFd = 4096;

// Looks up the definition that comes after this library in the search order. A plain call to open
// or close from here would reach the replacement below and recurse.
template <typename Fn> Fn Next(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

using OpenFn = int (*)(const char*, int, ...);
using Open2Fn = int (*)(const char*, int);
using IoctlFn = int (*)(int, unsigned long, ...);
using ReadFn = ssize_t (*)(int, void*, size_t);
using WriteFn = ssize_t (*)(int, const void*, size_t);
using CloseFn = int (*)(int);

// The monotonic clock does not jump when the wall clock is set, so a running queue does not jump
// either.
std::int64_t NowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

bool SameAddr(const snd_seq_addr& a, const snd_seq_addr& b) {
    return a.client == b.client && a.port == b.port;
}

// The ports are kept in an ordered map because the next-port query walks them by number with
// upper_bound.
struct Client {
    snd_seq_client_info info{};
    snd_seq_client_pool pool{};
    std::map<int, snd_seq_port_info> ports;
};

// A queue's position is a base plus the time since sinceNs, counted while it runs. Whatever
// changes the tempo, the position or the running state must first call Rebase, or the time already
// passed would be counted under the new state.
struct Queue {
    snd_seq_queue_info info{};
    snd_seq_queue_tempo tempo{};
    snd_seq_queue_timer timer{};
    std::set<int> users;
    bool running = false;
    // Position at the last start, stop, seek or tempo change, and when that was.
    std::int64_t baseNs = 0;
    // A fraction is kept so that repeated rebasing does not lose part of a tick each time.
    double baseTick = 0;
    std::int64_t sinceNs = 0;

    std::int64_t ElapsedNs(std::int64_t now) const { return running ? now - sinceNs : 0; }
    // The tempo is in microseconds a quarter and ppq in ticks a quarter: 96 / (500000 * 1000) is
    // 1.92e-7, or 192 ticks a second. A tempo of zero gives a rate of zero instead of a division
    // by zero.
    double TicksPerNs() const {
        return tempo.tempo == 0 ? 0.0 : double(tempo.ppq) / (double(tempo.tempo) * 1000.0);
    }
    // Moves the elapsed time into the base at the current tempo. After one second at 192 ticks a
    // second the base is 192; if the tempo is then halved, the next second adds 96 and gives 288,
    // where a single multiplication over both seconds would give 192. The ticks must be added
    // before sinceNs moves.
    void Rebase(std::int64_t now) {
        const std::int64_t elapsed = ElapsedNs(now);
        baseTick += double(elapsed) * TicksPerNs();
        baseNs += elapsed;
        sinceNs = now;
    }
};

class SequencerStandIn {
public:
    // Built at the first call, since a replaced function can be called before the global objects
    // of this library would be constructed. The language makes this first construction safe
    // between threads.
    static SequencerStandIn& Instance() {
        static SequencerStandIn instance;
        return instance;
    }

    // Takes no lock, as it runs on each read, write, ioctl and close of the process, most of them
    // for other files. The range check comes first because the descriptor is used as an index; -1
    // is simply not owned.
    bool Owns(int fd) const {
        return fd >= 0 && fd < kMaxFd && owned_[fd].load(std::memory_order_acquire);
    }

    int Open() {
        // The counter stays at zero, so poll never reports the descriptor as readable, which fits
        // a client that receives no events, while it does report it as writable.
        const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (fd < 0)
            return -1;
        if (fd >= kMaxFd) {
            // errno is set after the close, which could otherwise overwrite it. The same order is
            // used below.
            close_(fd);
            errno = EMFILE;
            return -1;
        }
        std::lock_guard lock(mutex_);
        // Takes the lowest free id, so the id of a closed client is given out again: with 128 and
        // 130 open, the next is 129.
        int id = kFirstUserClient;
        while (clients_.count(id) != 0)
            ++id;
        if (id >= kMaxClients) {
            close_(fd);
            errno = EBUSY;
            return -1;
        }
        Client& client = clients_[id];
        client.info.client = id;
        client.info.type = USER_CLIENT;
        std::snprintf(client.info.name, sizeof client.info.name, "Client-%d", id);
        client.info.pid = getpid();
        // The pool sizes are 500 cells out and 1000 in, with 250 as the room wanted for output.
        // The last two numbers are the free cells, equal to the sizes because nothing is held.
        client.pool = {id, 500, 1000, 250, 500, 1000, {}};
        fdClient_[fd] = id;
        // The mark is set last, with release order, so a thread that sees it in Owns also finds
        // the client entry complete.
        owned_[fd].store(true, std::memory_order_release);
        Trace("open: client %d on descriptor %d", id, fd);
        return fd;
    }

    // Removes the client together with its queues, its place among the users of other queues, and
    // subscriptions at either end. If any of these stayed, a later client given the same id would
    // inherit them.
    int Close(int fd) {
        {
            std::lock_guard lock(mutex_);
            const int id = fdClient_[fd];
            // erase returns the next element, which keeps the iterator valid when an entry is
            // removed during the walk.
            for (auto it = queues_.begin(); it != queues_.end();)
                it = it->second.info.owner == id ? queues_.erase(it) : std::next(it);
            for (auto& [_, queue] : queues_)
                queue.users.erase(id);
            std::erase_if(subscriptions_, [id](const snd_seq_port_subscribe& s) {
                return s.sender.client == id || s.dest.client == id;
            });
            clients_.erase(id);
            fdClient_.erase(fd);
            // The mark must go before the descriptor is really closed: from then on the system may
            // give the same number to another file, whose calls would end up here.
            owned_[fd].store(false, std::memory_order_release);
            Trace("close: client %d", id);
        }
        return close_(fd);
    }

    // Nothing is ever delivered: a read finds no event, as a non-blocking read of an idle client
    // does.
    ssize_t Read(int) {
        errno = EAGAIN;
        return -1;
    }

    // Takes whole events; those for the system timer port start, stop and move their queue.
    ssize_t Write(int fd, const void* data, size_t size) {
        std::lock_guard lock(mutex_);
        const auto* bytes = static_cast<const unsigned char*>(data);
        size_t offset = 0;
        // Each pass begins with a full header left in the buffer. offset grows only by lengths
        // that were found to fit, so the unsigned subtraction cannot wrap.
        while (size - offset >= sizeof(snd_seq_event)) {
            snd_seq_event event;
            // Copied out because an event that follows variable-length data may start at an
            // unaligned address.
            std::memcpy(&event, bytes + offset, sizeof event);
            size_t length = sizeof event;
            // A variable-length event carries its data right behind the header: with a len of 10
            // and a header of 28 bytes, the next event starts 38 bytes on.
            if ((event.flags & SNDRV_SEQ_EVENT_LENGTH_MASK) == SNDRV_SEQ_EVENT_LENGTH_VARIABLE)
                length += event.data.ext.len;
            if (size - offset < length)
                break;
            if (event.dest.client == SNDRV_SEQ_CLIENT_SYSTEM &&
                event.dest.port == SNDRV_SEQ_PORT_SYSTEM_TIMER)
                ControlQueue(event);
            offset += length;
        }
        // Less than one whole event is an error; otherwise the bytes of the whole events are
        // returned and a cut-off tail is left to the caller. Of 60 bytes holding 28-byte events,
        // 56 are taken.
        if (offset == 0) {
            errno = EINVAL;
            return -1;
        }
        Trace("write: client %d, %zu bytes", fdClient_[fd], offset);
        return ssize_t(offset);
    }

    // Serve answers in the kernel's manner, with zero or a negative error number, and this turns
    // it into -1 and errno as the C function does. The trace is printed before errno is set, so
    // printing cannot change it.
    int Ioctl(int fd, unsigned long request, void* arg) {
        std::lock_guard lock(mutex_);
        const int self = fdClient_[fd];
        const int result = Serve(self, request, arg);
        // insert reports whether the number is new, so a host that repeats an unserved request
        // gets the error each time but one line on stderr.
        if (result == -ENOTTY && unknown_.insert(request).second)
            std::fprintf(stderr, "sequencer stand-in: ioctl 0x%lx ('%c' 0x%02lx) is not served\n",
                         request, int(_IOC_TYPE(request)), _IOC_NR(request));
        Trace("ioctl 0x%02lx from client %d: %d", _IOC_NR(request), self, result);
        if (result < 0) {
            errno = -result;
            return -1;
        }
        return 0;
    }

    int RealClose(int fd) { return close_(fd); }

private:
    // Creates the system client that applications expect to find beside their own. It belongs to
    // no descriptor, so no Close removes it, and it counts in the number of current clients.
    SequencerStandIn() {
        Client& system = clients_[SNDRV_SEQ_CLIENT_SYSTEM];
        system.info.client = SNDRV_SEQ_CLIENT_SYSTEM;
        system.info.type = KERNEL_CLIENT;
        std::snprintf(system.info.name, sizeof system.info.name, "System");
        system.info.card = -1;
        system.info.pid = -1;
        AddSystemPort(system, SNDRV_SEQ_PORT_SYSTEM_TIMER, "Timer");
        AddSystemPort(system, SNDRV_SEQ_PORT_SYSTEM_ANNOUNCE, "Announce");
        trace_ = std::getenv("VARNEL_SEQ_TRACE") != nullptr;
    }

    static void AddSystemPort(Client& system, int port, const char* name) {
        snd_seq_port_info& info = system.ports[port];
        info.addr = {SNDRV_SEQ_CLIENT_SYSTEM, static_cast<unsigned char>(port)};
        std::snprintf(info.name, sizeof info.name, "%s", name);
        info.capability = SNDRV_SEQ_PORT_CAP_READ | SNDRV_SEQ_PORT_CAP_SUBS_READ;
        // Clients write their queue control events to the timer port, so that port alone is also
        // marked as writable; the announce port can just be read from.
        if (port == SNDRV_SEQ_PORT_SYSTEM_TIMER)
            info.capability |= SNDRV_SEQ_PORT_CAP_WRITE | SNDRV_SEQ_PORT_CAP_SUBS_WRITE;
    }

    void Trace(const char* format, ...) const {
        if (!trace_)
            return;
        va_list args;
        va_start(args, format);
        std::fputs("sequencer stand-in: ", stderr);
        std::vfprintf(stderr, format, args);
        std::fputc('\n', stderr);
        va_end(args);
    }

    // The pointer refers into the map and holds until that port or its client is erased, so it is
    // used under the mutex that Ioctl has taken. FindQueue works the same way.
    snd_seq_port_info* FindPort(const snd_seq_addr& addr) {
        const auto client = clients_.find(addr.client);
        if (client == clients_.end())
            return nullptr;
        const auto port = client->second.ports.find(addr.port);
        return port == client->second.ports.end() ? nullptr : &port->second;
    }

    Queue* FindQueue(int id) {
        const auto queue = queues_.find(id);
        return queue == queues_.end() ? nullptr : &queue->second;
    }

    // The use counts are worked out from the subscription list for each answer, not stored with
    // the port, so they need no upkeep when a subscription goes away. A port is read when it is
    // the sender and written when it is the destination.
    void FillPortUse(snd_seq_port_info& info) const {
        info.read_use = int(std::count_if(
            subscriptions_.begin(), subscriptions_.end(),
            [&](const snd_seq_port_subscribe& s) { return SameAddr(s.sender, info.addr); }));
        info.write_use = int(std::count_if(
            subscriptions_.begin(), subscriptions_.end(),
            [&](const snd_seq_port_subscribe& s) { return SameAddr(s.dest, info.addr); }));
    }

    // The port count is taken from the map at the time of the answer; the one inside the stored
    // info is not kept up to date.
    void FillClient(snd_seq_client_info& out, const Client& client) const {
        out = client.info;
        out.num_ports = int(client.ports.size());
    }

    // Runs from Write with the mutex held. The event takes effect at once, whatever time it is
    // stamped with, and one for an unknown queue is ignored.
    void ControlQueue(const snd_seq_event& event) {
        Queue* queue = FindQueue(event.data.queue.queue);
        if (queue == nullptr)
            return;
        const std::int64_t now = NowNs();
        // Banks the time run so far before the event changes anything. That is what lets stop keep
        // the position reached and continue go on from it, while start sets it back to zero.
        queue->Rebase(now);
        switch (event.type) {
        case SNDRV_SEQ_EVENT_START:
            queue->baseNs = 0;
            queue->baseTick = 0;
            queue->running = true;
            break;
        case SNDRV_SEQ_EVENT_CONTINUE:
            queue->running = true;
            break;
        case SNDRV_SEQ_EVENT_STOP:
            queue->running = false;
            break;
        case SNDRV_SEQ_EVENT_SETPOS_TICK:
            queue->baseTick = event.data.queue.param.time.tick;
            // Ticks and nanoseconds describe the same position, so setting one derives the other.
            // At the default tempo tick 96 becomes about half a second.
            queue->baseNs = std::int64_t(queue->baseTick / std::max(queue->TicksPerNs(), 1e-18));
            break;
        case SNDRV_SEQ_EVENT_SETPOS_TIME:
            queue->baseNs = std::int64_t{event.data.queue.param.time.time.tv_sec} * 1000000000 +
                            event.data.queue.param.time.time.tv_nsec;
            // The reverse case: two seconds at the default tempo become 384 ticks.
            queue->baseTick = double(queue->baseNs) * queue->TicksPerNs();
            break;
        case SNDRV_SEQ_EVENT_TEMPO:
            // Only the length of a quarter changes; ppq stays, and the ticks up to now were
            // already counted at the old tempo.
            queue->tempo.tempo = unsigned(event.data.queue.param.value);
            break;
        default:
            break;
        }
        queue->sinceNs = now;
    }

    // Runs with the mutex held. arg is the application's own structure, so requests that return
    // data write straight into it, and those that look something up read the key from it before it
    // is overwritten.
    int Serve(int self, unsigned long request, void* arg) {
        switch (request) {
        case SNDRV_SEQ_IOCTL_PVERSION:
            *static_cast<int*>(arg) = SNDRV_SEQ_VERSION;
            return 0;
        case SNDRV_SEQ_IOCTL_USER_PVERSION:
            return 0;
        case SNDRV_SEQ_IOCTL_CLIENT_ID:
            *static_cast<int*>(arg) = self;
            return 0;
        case SNDRV_SEQ_IOCTL_SYSTEM_INFO: {
            auto* info = static_cast<snd_seq_system_info*>(arg);
            *info = {};
            info->queues = kMaxQueues;
            info->clients = kMaxClients;
            info->ports = kMaxPorts;
            info->channels = 256;
            info->cur_clients = int(clients_.size());
            info->cur_queues = int(queues_.size());
            return 0;
        }
        case SNDRV_SEQ_IOCTL_RUNNING_MODE:
            return 0;
        case SNDRV_SEQ_IOCTL_GET_CLIENT_INFO: {
            auto* info = static_cast<snd_seq_client_info*>(arg);
            const auto client = clients_.find(info->client);
            if (client == clients_.end())
                return -ENOENT;
            FillClient(*info, client->second);
            return 0;
        }
        case SNDRV_SEQ_IOCTL_SET_CLIENT_INFO: {
            const auto* info = static_cast<const snd_seq_client_info*>(arg);
            if (info->client != self)
                return -EPERM;
            // Only the fields a client may choose are copied. Its id, type and process id stay as
            // Open set them, and the name is cut to end in a zero byte.
            snd_seq_client_info& own = clients_[self].info;
            std::memcpy(own.name, info->name, sizeof own.name);
            own.name[sizeof own.name - 1] = '\0';
            own.filter = info->filter;
            std::memcpy(own.multicast_filter, info->multicast_filter, sizeof own.multicast_filter);
            std::memcpy(own.event_filter, info->event_filter, sizeof own.event_filter);
            own.midi_version = info->midi_version;
            return 0;
        }
        case SNDRV_SEQ_IOCTL_QUERY_NEXT_CLIENT: {
            auto* info = static_cast<snd_seq_client_info*>(arg);
            // upper_bound finds the first id above the one given, so passing each answer back
            // walks the list: with clients 0 and 128, asking with -1 gives 0, then 128, then
            // ENOENT.
            const auto next = clients_.upper_bound(info->client);
            if (next == clients_.end())
                return -ENOENT;
            FillClient(*info, next->second);
            return 0;
        }
        case SNDRV_SEQ_IOCTL_CREATE_PORT:
            return CreatePort(self, *static_cast<snd_seq_port_info*>(arg));
        case SNDRV_SEQ_IOCTL_DELETE_PORT: {
            const auto* info = static_cast<const snd_seq_port_info*>(arg);
            // The erase is part of the condition: a port of another client is refused before it is
            // tried, and a missing one gives the same error.
            if (info->addr.client != self || clients_[self].ports.erase(info->addr.port) == 0)
                return -ENOENT;
            // Subscriptions name their ports by address, so those at the deleted port must go too,
            // or a new port with the same number would appear connected.
            std::erase_if(subscriptions_, [&](const snd_seq_port_subscribe& s) {
                return SameAddr(s.sender, info->addr) || SameAddr(s.dest, info->addr);
            });
            return 0;
        }
        case SNDRV_SEQ_IOCTL_GET_PORT_INFO: {
            auto* info = static_cast<snd_seq_port_info*>(arg);
            const snd_seq_port_info* port = FindPort(info->addr);
            if (port == nullptr)
                return -ENOENT;
            *info = *port;
            // Must follow the copy, which would overwrite the counts.
            FillPortUse(*info);
            return 0;
        }
        case SNDRV_SEQ_IOCTL_SET_PORT_INFO: {
            const auto* info = static_cast<const snd_seq_port_info*>(arg);
            snd_seq_port_info* port = info->addr.client == self ? FindPort(info->addr) : nullptr;
            if (port == nullptr)
                return -ENOENT;
            // The address is kept across the copy because it has to agree with the key the port is
            // stored under.
            const snd_seq_addr addr = port->addr;
            *port = *info;
            port->addr = addr;
            port->kernel = nullptr;
            return 0;
        }
        case SNDRV_SEQ_IOCTL_QUERY_NEXT_PORT: {
            auto* info = static_cast<snd_seq_port_info*>(arg);
            const auto client = clients_.find(info->addr.client);
            if (client == clients_.end())
                return -ENOENT;
            // The port number asked for is the last one seen; -1 (255 in the byte) starts over.
            const int after = info->addr.port == 255 ? -1 : info->addr.port;
            // With ports 0 and 1, asking with 255 gives 0, with 0 gives 1, and with 1 ends in
            // ENOENT.
            const auto next = client->second.ports.upper_bound(after);
            if (next == client->second.ports.end())
                return -ENOENT;
            *info = next->second;
            FillPortUse(*info);
            return 0;
        }
        case SNDRV_SEQ_IOCTL_SUBSCRIBE_PORT: {
            const auto* subscription = static_cast<const snd_seq_port_subscribe*>(arg);
            if (FindPort(subscription->sender) == nullptr ||
                FindPort(subscription->dest) == nullptr)
                return -ENXIO;
            // One subscription is allowed for each pair of sender and destination, so
            // unsubscribing has a single entry to remove.
            if (FindSubscription(*subscription) != subscriptions_.end())
                return -EBUSY;
            subscriptions_.push_back(*subscription);
            return 0;
        }
        case SNDRV_SEQ_IOCTL_UNSUBSCRIBE_PORT: {
            const auto found = FindSubscription(*static_cast<const snd_seq_port_subscribe*>(arg));
            if (found == subscriptions_.end())
                return -ENOENT;
            subscriptions_.erase(found);
            return 0;
        }
        case SNDRV_SEQ_IOCTL_GET_SUBSCRIPTION: {
            auto* subscription = static_cast<snd_seq_port_subscribe*>(arg);
            const auto found = FindSubscription(*subscription);
            if (found == subscriptions_.end())
                return -ENOENT;
            *subscription = *found;
            return 0;
        }
        case SNDRV_SEQ_IOCTL_QUERY_SUBS:
            return QuerySubscriptions(*static_cast<snd_seq_query_subs*>(arg));
        case SNDRV_SEQ_IOCTL_CREATE_QUEUE:
            return CreateQueue(self, *static_cast<snd_seq_queue_info*>(arg));
        case SNDRV_SEQ_IOCTL_DELETE_QUEUE: {
            const auto* info = static_cast<const snd_seq_queue_info*>(arg);
            const Queue* queue = FindQueue(info->queue);
            // Deleting and renaming a queue and setting its timer are left to the client that
            // created it; others get the same error as for a queue that does not exist.
            if (queue == nullptr || queue->info.owner != self)
                return -EINVAL;
            queues_.erase(info->queue);
            return 0;
        }
        case SNDRV_SEQ_IOCTL_GET_QUEUE_INFO: {
            auto* info = static_cast<snd_seq_queue_info*>(arg);
            const Queue* queue = FindQueue(info->queue);
            if (queue == nullptr)
                return -EINVAL;
            *info = queue->info;
            return 0;
        }
        case SNDRV_SEQ_IOCTL_SET_QUEUE_INFO: {
            const auto* info = static_cast<const snd_seq_queue_info*>(arg);
            Queue* queue = FindQueue(info->queue);
            if (queue == nullptr || queue->info.owner != self)
                return -EINVAL;
            std::memcpy(queue->info.name, info->name, sizeof queue->info.name);
            queue->info.name[sizeof queue->info.name - 1] = '\0';
            queue->info.locked = info->locked;
            queue->info.flags = info->flags;
            return 0;
        }
        case SNDRV_SEQ_IOCTL_GET_NAMED_QUEUE: {
            auto* info = static_cast<snd_seq_queue_info*>(arg);
            for (const auto& [_, queue] : queues_) {
                // The first match in order of queue number wins, as names are not required to
                // differ. The length limit covers a name that fills the field without a closing
                // zero byte.
                if (std::strncmp(queue.info.name, info->name, sizeof info->name) == 0) {
                    *info = queue.info;
                    return 0;
                }
            }
            return -EINVAL;
        }
        case SNDRV_SEQ_IOCTL_GET_QUEUE_STATUS: {
            auto* status = static_cast<snd_seq_queue_status*>(arg);
            const Queue* queue = FindQueue(status->queue);
            if (queue == nullptr)
                return -EINVAL;
            // The clock is read once, so the tick and the time in the answer describe the same
            // instant. The queue itself is not changed.
            const std::int64_t elapsed = queue->ElapsedNs(NowNs());
            const std::int64_t ns = queue->baseNs + elapsed;
            // Saved because clearing the structure would wipe the number the caller asked with.
            const int id = status->queue;
            *status = {};
            status->queue = id;
            status->tick =
                snd_seq_tick_time_t(queue->baseTick + double(elapsed) * queue->TicksPerNs());
            // 1.5 s is split into 1 second and 500000000 nanoseconds, and at the default tempo the
            // tick beside it is 288.
            status->time.tv_sec = unsigned(ns / 1000000000);
            status->time.tv_nsec = unsigned(ns % 1000000000);
            status->running = queue->running ? 1 : 0;
            return 0;
        }
        case SNDRV_SEQ_IOCTL_GET_QUEUE_TEMPO: {
            auto* tempo = static_cast<snd_seq_queue_tempo*>(arg);
            const Queue* queue = FindQueue(tempo->queue);
            if (queue == nullptr)
                return -EINVAL;
            *tempo = queue->tempo;
            return 0;
        }
        case SNDRV_SEQ_IOCTL_SET_QUEUE_TEMPO: {
            const auto* tempo = static_cast<const snd_seq_queue_tempo*>(arg);
            Queue* queue = FindQueue(tempo->queue);
            if (queue == nullptr)
                return -EINVAL;
            // Checked before the queue is touched, so a refused request leaves its clock as it
            // was. A zero tempo or ppq would stop the ticks.
            if (tempo->tempo == 0 || tempo->ppq <= 0)
                return -EINVAL;
            const std::int64_t now = NowNs();
            // Has to come before the new tempo is stored, since Rebase counts the past time with
            // the tempo in place.
            queue->Rebase(now);
            queue->tempo = *tempo;
            // The skew is a fraction, value over base. A caller that leaves the base at zero gets
            // 0x10000 over 0x10000, a factor of one.
            if (queue->tempo.skew_base == 0) {
                queue->tempo.skew_value = 0x10000;
                queue->tempo.skew_base = 0x10000;
            }
            return 0;
        }
        case SNDRV_SEQ_IOCTL_GET_QUEUE_TIMER: {
            auto* timer = static_cast<snd_seq_queue_timer*>(arg);
            const Queue* queue = FindQueue(timer->queue);
            if (queue == nullptr)
                return -EINVAL;
            *timer = queue->timer;
            return 0;
        }
        case SNDRV_SEQ_IOCTL_SET_QUEUE_TIMER: {
            const auto* timer = static_cast<const snd_seq_queue_timer*>(arg);
            Queue* queue = FindQueue(timer->queue);
            if (queue == nullptr || queue->info.owner != self)
                return -EINVAL;
            queue->timer = *timer;
            return 0;
        }
        case SNDRV_SEQ_IOCTL_GET_QUEUE_CLIENT: {
            auto* use = static_cast<snd_seq_queue_client*>(arg);
            const Queue* queue = FindQueue(use->queue);
            if (queue == nullptr)
                return -EINVAL;
            // Any client may be asked about here, while the set request below changes the entry of
            // the caller alone.
            use->used = queue->users.count(use->client) != 0 ? 1 : 0;
            return 0;
        }
        case SNDRV_SEQ_IOCTL_SET_QUEUE_CLIENT: {
            const auto* use = static_cast<const snd_seq_queue_client*>(arg);
            Queue* queue = FindQueue(use->queue);
            if (queue == nullptr || use->client != self)
                return -EINVAL;
            if (use->used)
                queue->users.insert(self);
            else
                queue->users.erase(self);
            return 0;
        }
        case SNDRV_SEQ_IOCTL_GET_CLIENT_POOL: {
            auto* pool = static_cast<snd_seq_client_pool*>(arg);
            const auto client = clients_.find(pool->client);
            if (client == clients_.end())
                return -ENOENT;
            *pool = client->second.pool;
            return 0;
        }
        case SNDRV_SEQ_IOCTL_SET_CLIENT_POOL: {
            const auto* pool = static_cast<const snd_seq_client_pool*>(arg);
            if (pool->client != self)
                return -EINVAL;
            snd_seq_client_pool& own = clients_[self].pool;
            own.output_pool = pool->output_pool;
            own.input_pool = pool->input_pool;
            own.output_room = pool->output_room;
            // The free counts are reset to the new sizes, since written events are dropped and
            // take up no cells.
            own.output_free = pool->output_pool;
            own.input_free = pool->input_pool;
            return 0;
        }
        case SNDRV_SEQ_IOCTL_REMOVE_EVENTS:
            // Nothing is ever held back, so there is nothing to remove.
            return 0;
        default:
            return -ENOTTY;
        }
    }

    // The number is either the one the caller insists on, refused when taken, or the lowest free
    // one: with ports 0 and 2 present the new port is 1. It is written back through info, which is
    // how the application learns it.
    int CreatePort(int self, snd_seq_port_info& info) {
        if (info.addr.client != self)
            return -EPERM;
        Client& client = clients_[self];
        int port = 0;
        if ((info.flags & SNDRV_SEQ_PORT_FLG_GIVEN_PORT) != 0) {
            port = info.addr.port;
            if (client.ports.count(port) != 0)
                return -EBUSY;
        } else {
            while (client.ports.count(port) != 0)
                ++port;
        }
        if (port >= kMaxPorts)
            return -ENOMEM;
        info.addr.port = static_cast<unsigned char>(port);
        // The pointer and the use counts come from the caller and are cleared before the port is
        // stored.
        info.kernel = nullptr;
        info.read_use = 0;
        info.write_use = 0;
        client.ports[port] = info;
        return 0;
    }

    // Uses the lowest free number from 0 to 31 and returns the completed info, so the caller sees
    // the number, the owner and the name given to a nameless queue. The limit is checked before
    // the map is touched, so a refusal leaves no empty entry. The creator becomes a user at once;
    // the clock starts out stopped at zero.
    int CreateQueue(int self, snd_seq_queue_info& info) {
        int id = 0;
        while (queues_.count(id) != 0)
            ++id;
        if (id >= kMaxQueues)
            return -ENOMEM;
        Queue& queue = queues_[id];
        queue.info = info;
        queue.info.queue = id;
        queue.info.owner = self;
        queue.info.name[sizeof queue.info.name - 1] = '\0';
        if (queue.info.name[0] == '\0')
            std::snprintf(queue.info.name, sizeof queue.info.name, "Queue-%d", id);
        // The kernel's defaults: 120 beats a minute at 96 ticks a quarter, the system timer.
        queue.tempo = {id, 500000, 96, 0x10000, 0x10000, {}};
        queue.timer.queue = id;
        queue.timer.type = SNDRV_SEQ_TIMER_ALSA;
        queue.timer.u.alsa.id.dev_class = SNDRV_TIMER_CLASS_GLOBAL;
        queue.timer.u.alsa.id.dev_sclass = SNDRV_TIMER_SCLASS_NONE;
        queue.timer.u.alsa.id.card = -1;
        queue.timer.u.alsa.id.device = SNDRV_TIMER_GLOBAL_SYSTEM;
        queue.users.insert(self);
        info = queue.info;
        return 0;
    }

    std::vector<snd_seq_port_subscribe>::iterator
    FindSubscription(const snd_seq_port_subscribe& wanted) {
        // Two subscriptions count as the same when both ends match; the queue and the flags are
        // not compared. Asking for a known pair with other flags therefore still finds it.
        return std::find_if(
            subscriptions_.begin(), subscriptions_.end(), [&](const snd_seq_port_subscribe& s) {
                return SameAddr(s.sender, wanted.sender) && SameAddr(s.dest, wanted.dest);
            });
    }

    int QuerySubscriptions(snd_seq_query_subs& query) const {
        std::vector<const snd_seq_port_subscribe*> found;
        for (const snd_seq_port_subscribe& s : subscriptions_) {
            // For a read query the root is the sender and the answers are the destinations; for
            // the other kind the roles are exchanged.
            const snd_seq_addr& end = query.type == SNDRV_SEQ_QUERY_SUBS_READ ? s.sender : s.dest;
            if (SameAddr(end, query.root))
                found.push_back(&s);
        }
        // Set before the index is checked, so a caller learns the number of subscriptions even
        // when the index is past the end. With two of them, indexes 0 and 1 answer and 2 gives
        // ENOENT.
        query.num_subs = int(found.size());
        if (query.index < 0 || size_t(query.index) >= found.size())
            return -ENOENT;
        const snd_seq_port_subscribe& s = *found[size_t(query.index)];
        query.addr = query.type == SNDRV_SEQ_QUERY_SUBS_READ ? s.dest : s.sender;
        query.queue = s.queue;
        query.flags = s.flags;
        return 0;
    }

    // Looked up while the object is built, so both Close and the replaced close function have it
    // ready.
    const CloseFn close_ = Next<CloseFn>("close");
    // Guards the maps, the subscription list and the set of unknown requests. The ownership marks
    // are atomic instead, so that calls for other files need not wait here.
    std::mutex mutex_;
    std::array<std::atomic<bool>, kMaxFd> owned_{};
    std::map<int, int> fdClient_;
    std::map<int, Client> clients_;
    std::map<int, Queue> queues_;
    std::vector<snd_seq_port_subscribe> subscriptions_;
    std::set<unsigned long> unknown_;
    bool trace_ = false;
};

// The path must match exactly. The presence of the device is checked at each open; what is kept
// between calls is the address of access.
bool IsStandInDevice(const char* path) {
    if (path == nullptr || std::strcmp(path, kDevicePath) != 0)
        return false;
    // A machine with a real sequencer keeps it.
    static const auto realAccess = Next<int (*)(const char*, int)>("access");
    return realAccess(kDevicePath, F_OK) != 0;
}

int OpenWith(const char* name, const char* path, int flags, va_list args) {
    if (IsStandInDevice(path))
        return SequencerStandIn::Instance().Open();
    mode_t mode = 0;
    // A caller passes a mode only with these flags, and reading an argument that was not passed is
    // undefined. O_TMPFILE consists of several bits and shares one with O_DIRECTORY, so all of
    // them must be compared.
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE)
        mode = va_arg(args, mode_t);
    // The name selects the matching next function, so a call to open64 goes on to open64. Without
    // the flags above, the zero mode is ignored.
    return Next<OpenFn>(name)(path, flags, mode);
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int fd = OpenWith("open", path, flags, args);
    va_end(args);
    return fd;
}

// Programs built for large files call this name instead of open, so the device has to be caught
// here as well.
__attribute__((visibility("default"))) int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int fd = OpenWith("open64", path, flags, args);
    va_end(args);
    return fd;
}

// What open becomes under _FORTIFY_SOURCE when the flags hold no mode.
__attribute__((visibility("default"))) int __open_2(const char* path, int flags) {
    // This entry has no mode to pass on, so it does not go through OpenWith and checks the path
    // itself.
    if (IsStandInDevice(path))
        return SequencerStandIn::Instance().Open();
    static const auto next = Next<Open2Fn>("__open_2");
    return next(path, flags);
}

__attribute__((visibility("default"))) int __open64_2(const char* path, int flags) {
    if (IsStandInDevice(path))
        return SequencerStandIn::Instance().Open();
    static const auto next = Next<Open2Fn>("__open64_2");
    return next(path, flags);
}

// The ownership check decides, not the request number: the same number on another descriptor
// belongs to that file's driver and is passed on unchanged.
__attribute__((visibility("default"))) int ioctl(int fd, unsigned long request, ...) {
    va_list args;
    va_start(args, request);
    void* arg = va_arg(args, void*);
    va_end(args);
    SequencerStandIn& standIn = SequencerStandIn::Instance();
    if (standIn.Owns(fd))
        return standIn.Ioctl(fd, request, arg);
    static const auto next = Next<IoctlFn>("ioctl");
    return next(fd, request, arg);
}

__attribute__((visibility("default"))) ssize_t read(int fd, void* buffer, size_t size) {
    SequencerStandIn& standIn = SequencerStandIn::Instance();
    if (standIn.Owns(fd))
        return standIn.Read(fd);
    // The next function is looked up at the first call that gets this far and kept, as a search by
    // name on each read would be slow.
    static const auto next = Next<ReadFn>("read");
    return next(fd, buffer, size);
}

// Owned descriptors must not reach the real write, which would add to the eventfd's counter and
// make it readable.
__attribute__((visibility("default"))) ssize_t write(int fd, const void* data, size_t size) {
    SequencerStandIn& standIn = SequencerStandIn::Instance();
    if (standIn.Owns(fd))
        return standIn.Write(fd, data, size);
    static const auto next = Next<WriteFn>("write");
    return next(fd, data, size);
}

// Ownership is checked first because closing the descriptor alone would leave its client, queues
// and subscriptions behind. Other descriptors go to the real close without taking the mutex.
__attribute__((visibility("default"))) int close(int fd) {
    SequencerStandIn& standIn = SequencerStandIn::Instance();
    if (standIn.Owns(fd))
        return standIn.Close(fd);
    return standIn.RealClose(fd);
}

} // extern "C"
