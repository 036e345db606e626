// One of two libraries that break the one-definition rule on purpose: both define
// the same table and the same class, each with a size of its own (PROBE_SECOND
// gives the second library the larger ones). g++'s AddressSanitizer watches the
// table, clang's the class's virtual table.
#define PROBE_API __attribute__((visibility("default")))

#ifdef PROBE_SECOND
PROBE_API int odr_probe_table[8] = {1, 2, 3, 4, 5, 6, 7, 8};
#else
PROBE_API int odr_probe_table[4] = {1, 2, 3, 4};
#endif

struct PROBE_API OdrProbe {
    virtual ~OdrProbe();
    virtual int Size() const;
#ifdef PROBE_SECOND
    virtual int Second() const;
#endif
};

OdrProbe::~OdrProbe() = default;
int OdrProbe::Size() const { return sizeof odr_probe_table / sizeof odr_probe_table[0]; }
#ifdef PROBE_SECOND
int OdrProbe::Second() const { return 2; }
extern "C" PROBE_API int OdrProbeSecondSize() { return OdrProbe().Size(); }
#else
extern "C" PROBE_API int OdrProbeFirstSize() { return OdrProbe().Size(); }
#endif
