/* A script-driven VPI test client, loaded into a Korvel simulator with
 * --vpi-load. It finds the top module by iterating the top-level modules, then
 * follows the script named by the plusarg +script=<file>:
 *
 *   clock <signal> <half period>   drive <signal> 0 at time 0, toggle it every half period
 *   at <time> <signal> <value>     write the value from a delay callback at that time
 *   rws <time> <signal> <value>    write the value from a read-write-synch callback at that time
 *   watch <signal>...              signals printed by every sample (in decimal)
 *   binary                         the same as radix bin
 *   sample <first> <period>        sample times: first, first + period, ...
 *   finish <time>                  sample once more at that time and end with vpi_control(vpiFinish)
 *   radix bin|hex|dec              how samples print values (decimal by default)
 *   top <module>                   the top module whose signals are named (else the first)
 *
 * Lines starting with "#" and empty lines are skipped. Values are written as
 * integers (vpiIntVal); a value may be given in decimal or as 0x... hex. A
 * value of any width is written as a string: h<hex digits> (vpiHexStrVal) or
 * b<binary digits> (vpiBinStrVal).
 *
 * The client keeps exactly one delay callback pending: at each time point it
 * toggles the clock (when due), makes the writes of that time in script order,
 * registers the read-write-synch writes and, at sample times, a read-only-synch
 * callback that prints one trace line "t=<time> <signal>=<value> ...". So the
 * trace shows the values after the model has settled in that time step. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "vpi_client.h"

#define NAME_LEN 96
#define VALUE_LEN 64

enum event_kind { WRITE_NOW, WRITE_RWS };

struct event {
    unsigned long time;
    enum event_kind kind;
    char signal[NAME_LEN];
    char value[VALUE_LEN];
};

static struct event* events;
static int event_count, event_capacity;
static char clock_signal[NAME_LEN];
static unsigned long half_period;
static int clock_level;
static char (*watched)[NAME_LEN];
static int watch_count, watch_capacity;
static unsigned long sample_first, sample_period;
static int sampling;
static unsigned long finish_time;
static int finishing;
static char top[NAME_LEN];
static char wanted_top[NAME_LEN];
static unsigned long now;
static PLI_INT32 print_format = vpiDecStrVal;

static vpiHandle lookup(const char* signal) {
    char full[2 * NAME_LEN + 2];
    snprintf(full, sizeof full, "%s.%s", top, signal);
    vpiHandle handle = vpi_handle_by_name(full, NULL);
    if (!handle) vpi_printf("client: no signal %s\n", full);
    return handle;
}

static void write_value(const char* signal, const char* value) {
    vpiHandle handle = lookup(signal);
    if (!handle) return;
    s_vpi_value v;
    if (value[0] == 'h' || value[0] == 'b') {
        v.format = value[0] == 'h' ? vpiHexStrVal : vpiBinStrVal;
        v.value.str = (PLI_BYTE8*)(value + 1);
    } else {
        v.format = vpiIntVal;
        v.value.integer = (PLI_INT32)strtol(value, NULL, 0);
    }
    vpi_put_value(handle, &v, NULL, vpiNoDelay);
}

/* One trace line, printed a signal at a time so that wide values and many
 * signals need no line buffer. */
static void print_sample(void) {
    vpi_printf("t=%lu", now);
    for (int i = 0; i < watch_count; ++i) {
        vpiHandle handle = lookup(watched[i]);
        const char* text = "?";
        s_vpi_value v;
        if (handle) {
            v.format = print_format;
            vpi_get_value(handle, &v);
            if (v.value.str) text = v.value.str;
        }
        vpi_printf(" %s=%s", watched[i], text);
    }
    vpi_printf("\n");
}

static PLI_INT32 on_read_only(s_cb_data* data) {
    print_sample();
    if (data->user_data) {
        vpi_printf("client: finish at t=%lu\n", now);
        vpi_control(vpiFinish, 0);
    }
    return 0;
}

static PLI_INT32 on_read_write(s_cb_data* data) {
    const struct event* e = (const struct event*)data->user_data;
    write_value(e->signal, e->value);
    return 0;
}

static void register_synch(PLI_INT32 reason, PLI_INT32 (*routine)(s_cb_data*), void* user_data) {
    s_vpi_time t = {vpiSimTime, 0, 0, 0.0};
    s_cb_data cb;
    memset(&cb, 0, sizeof cb);
    cb.reason = reason;
    cb.cb_rtn = routine;
    cb.time = &t;
    cb.user_data = (PLI_BYTE8*)user_data;
    vpi_register_cb(&cb);
}

static int is_sample_time(unsigned long t) {
    return sampling && t >= sample_first && (sample_period == 0 ? t == sample_first : (t - sample_first) % sample_period == 0);
}

/* The first time after `t` at which the client has something to do. */
static unsigned long next_time_after(unsigned long t) {
    unsigned long best = finishing ? finish_time : (unsigned long)-1;
    if (half_period) {
        unsigned long edge = (t / half_period + 1) * half_period;
        if (edge < best) best = edge;
    }
    for (int i = 0; i < event_count; ++i)
        if (events[i].time > t && events[i].time < best) best = events[i].time;
    if (sampling && sample_period) {
        unsigned long s = t < sample_first ? sample_first : sample_first + ((t - sample_first) / sample_period + 1) * sample_period;
        if (s < best) best = s;
    } else if (sampling && sample_first > t && sample_first < best) {
        best = sample_first;
    }
    return best;
}

static PLI_INT32 on_delay(s_cb_data* data);

static void schedule_after(unsigned long delay) {
    s_vpi_time t = {vpiSimTime, 0, (PLI_UINT32)delay, 0.0};
    s_cb_data cb;
    memset(&cb, 0, sizeof cb);
    cb.reason = cbAfterDelay;
    cb.cb_rtn = on_delay;
    cb.time = &t;
    vpi_register_cb(&cb);
}

static void handle_time(void) {
    if (half_period && now > 0 && now % half_period == 0) {
        clock_level = !clock_level;
        write_value(clock_signal, clock_level ? "1" : "0");
    }
    for (int i = 0; i < event_count; ++i) {
        if (events[i].time != now) continue;
        if (events[i].kind == WRITE_NOW)
            write_value(events[i].signal, events[i].value);
        else
            register_synch(cbReadWriteSynch, on_read_write, &events[i]);
    }
    const int last = finishing && now >= finish_time;
    if (last || is_sample_time(now)) register_synch(cbReadOnlySynch, on_read_only, last ? (void*)1 : NULL);
    if (last) return;
    const unsigned long next = next_time_after(now);
    if (next != (unsigned long)-1) schedule_after(next - now);
}

static PLI_INT32 on_delay(s_cb_data* data) {
    (void)data;
    s_vpi_time t;
    t.type = vpiSimTime;
    vpi_get_time(NULL, &t);
    now = ((unsigned long)t.high << 32) | t.low;
    handle_time();
    return 0;
}

/* Makes room for one more item of a growing array; 0 when memory runs out. */
static int reserve_one(void** items, int* capacity, int count, size_t size) {
    if (count < *capacity) return 1;
    int grown = *capacity ? *capacity * 2 : 64;
    void* more = realloc(*items, (size_t)grown * size);
    if (!more) return 0;
    *items = more;
    *capacity = grown;
    return 1;
}

static int add_event(enum event_kind kind, const char* rest) {
    if (!reserve_one((void**)&events, &event_capacity, event_count, sizeof *events)) return 0;
    struct event* e = &events[event_count];
    if (sscanf(rest, "%lu %95s %63s", &e->time, e->signal, e->value) != 3) return 0;
    e->kind = kind;
    ++event_count;
    return 1;
}

static int set_radix(const char* rest) {
    char radix[8];
    if (sscanf(rest, "%7s", radix) != 1) return 0;
    if (strcmp(radix, "bin") == 0) print_format = vpiBinStrVal;
    else if (strcmp(radix, "hex") == 0) print_format = vpiHexStrVal;
    else if (strcmp(radix, "dec") == 0) print_format = vpiDecStrVal;
    else return 0;
    return 1;
}

static int parse_line(char* line) {
    char word[32];
    int consumed = 0;
    if (sscanf(line, "%31s%n", word, &consumed) != 1 || word[0] == '#') return 1;
    char* rest = line + consumed;
    if (strcmp(word, "clock") == 0) return sscanf(rest, "%95s %lu", clock_signal, &half_period) == 2 && half_period > 0;
    if (strcmp(word, "at") == 0) return add_event(WRITE_NOW, rest);
    if (strcmp(word, "rws") == 0) return add_event(WRITE_RWS, rest);
    if (strcmp(word, "sample") == 0) return (sampling = sscanf(rest, "%lu %lu", &sample_first, &sample_period) == 2);
    if (strcmp(word, "binary") == 0) return (print_format = vpiBinStrVal);
    if (strcmp(word, "finish") == 0) return (finishing = sscanf(rest, "%lu", &finish_time) == 1);
    if (strcmp(word, "radix") == 0) return set_radix(rest);
    if (strcmp(word, "top") == 0) return sscanf(rest, "%95s", wanted_top) == 1;
    if (strcmp(word, "watch") == 0) {
        int n = 0;
        char name[NAME_LEN];
        while (sscanf(rest, "%95s%n", name, &n) == 1) {
            if (!reserve_one((void**)&watched, &watch_capacity, watch_count, sizeof *watched)) return 0;
            snprintf(watched[watch_count++], NAME_LEN, "%s", name);
            rest += n;
        }
        return 1;
    }
    return 0;
}

static const char* script_path(void) {
    s_vpi_vlog_info info;
    if (!vpi_get_vlog_info(&info)) return NULL;
    for (int i = 1; i < info.argc; ++i)
        if (strncmp(info.argv[i], "+script=", 8) == 0) return info.argv[i] + 8;
    return NULL;
}

static int read_script(const char* path) {
    FILE* file = fopen(path, "r");
    if (!file) return 0;
    char line[512];
    int ok = 1;
    while (ok && fgets(line, sizeof line, file)) {
        ok = parse_line(line);
        if (!ok) vpi_printf("client: bad script line: %s", line);
    }
    fclose(file);
    return ok;
}

/* The top-level module named by the script, else the first; every one is listed. */
static int find_top(void) {
    vpiHandle it = vpi_iterate(vpiModule, NULL);
    if (!it) return 0;
    vpiHandle module;
    while ((module = vpi_scan(it)) != NULL) {
        const char* name = vpi_get_str(vpiName, module);
        vpi_printf("client: top module %s\n", name ? name : "?");
        if (name && (wanted_top[0] ? strcmp(name, wanted_top) == 0 : !top[0])) snprintf(top, sizeof top, "%s", name);
    }
    return top[0] != 0;
}

static PLI_INT32 on_end(s_cb_data* data) {
    (void)data;
    vpi_printf("client: end of simulation\n");
    return 0;
}

static PLI_INT32 on_start(s_cb_data* data) {
    (void)data;
    const char* path = script_path();
    if (!path || !read_script(path)) {
        vpi_printf("client: cannot read the script (+script=<file>)\n");
        vpi_control(vpiFinish, 1);
        return 0;
    }
    if (!find_top()) {
        vpi_printf("client: no top module\n");
        vpi_control(vpiFinish, 1);
        return 0;
    }
    s_cb_data cb;
    memset(&cb, 0, sizeof cb);
    cb.reason = cbEndOfSimulation;
    cb.cb_rtn = on_end;
    vpi_register_cb(&cb);
    now = 0;
    if (half_period) write_value(clock_signal, "0");
    handle_time();
    return 0;
}

static void startup(void) {
    s_cb_data cb;
    memset(&cb, 0, sizeof cb);
    cb.reason = cbStartOfSimulation;
    cb.cb_rtn = on_start;
    vpi_register_cb(&cb);
}

void (*vlog_startup_routines[])(void) = {startup, NULL};
