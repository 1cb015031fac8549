#pragma once

// The made-up classes every benchmark works on. A row depends only on the seed, the
// configuration's index and the class number, so the generator, the floors and every
// rerun produce the same values in any order. No Qt here: the floors use it too.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace bench {

// The 59 columns of a class row, in table order.
inline constexpr const char* kClassColumns[] = {
    "package_name", "class_num",   "class_name", "model_name", "skin_name1", "skin_name2",
    "decoyskin",    "max_health",  "max_armor",  "max_speed",  "maxbullets", "maxshells",
    "maxrockets",   "maxgrenades", "maxcells",   "maxslugs",   "w1",         "w2",
    "w3",           "w4",          "w5",         "w6",         "w7",         "w8",
    "w9",           "w10",         "g1",         "g2",         "g3",         "i1",
    "i2",           "i3",          "i4",         "i5",         "i6",         "i7",
    "i8",           "i9",          "s1",         "s2",         "s3",         "s4",
    "s5",           "s6",          "s7",         "s8",         "s9",         "s10",
    "s11",          "s12",         "s13",        "s14",        "s15",        "s16",
    "s17",          "s18",         "s19",        "s20",        "s21",
};
inline constexpr int kColumnCount = 59;
static_assert(sizeof(kClassColumns) / sizeof(kClassColumns[0]) == kColumnCount);

// Column lists for SQL, in table order.
inline std::string columnList(int from = 0)
{
    std::string s;
    for (int i = from; i < kColumnCount; ++i) {
        if (!s.empty())
            s += ", ";
        s += kClassColumns[i];
    }
    return s;
}

// splitmix64: small, fast and the same on every compiler (std distributions are not).
struct Rng
{
    uint64_t state;
    uint64_t next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int range(int lo, int hi) { return lo + int(next() % uint64_t(hi - lo + 1)); }
};

struct ClassRow
{
    int classNum = 0;
    std::string className, model, skin1, skin2;
    int decoy = 0, health = 0, armor = 0, speed = 0;
    int ammo[6] = {};      // bullets, shells, rockets, grenades, cells, slugs
    int w[11] = {};        // w[1]..w[10]
    int g[4] = {};         // g[1]..g[3]
    bool items[10] = {};   // items[1]..items[9]
    bool special[22] = {}; // special[1]..special[21]

    // The masks over the stock reference rows (identifiers 1, 2, 4, ... in order).
    int itemMask() const
    {
        int m = 0;
        for (int k = 1; k <= 8; ++k)
            m += items[k] ? 1 << (k - 1) : 0;
        return m;
    }
    int specialMask() const
    {
        int m = 0;
        for (int k = 1; k <= 21; ++k)
            m += special[k] ? 1 << (k - 1) : 0;
        return m;
    }
};

// The stock reference store has 10 weapons, 4 grenades, 8 items and 6 special abilities;
// the made-up classes use only those, so an export writes back what an import read.
inline ClassRow makeClass(uint64_t seed, int config, int classNum)
{
    static const char* const models[] = {"male", "female", "cyborg", "crakhor"};
    static const char* const roles[] = {"Gunner",   "Medic", "Scout", "Sniper",
                                        "Engineer", "Heavy", "Spy",   "Pyro"};
    Rng r{seed * 0x100000001B3ull ^ (uint64_t(config) << 20) ^ uint64_t(classNum)};
    r.next();
    ClassRow c;
    c.classNum = classNum;
    const char* model = models[r.range(0, 3)];
    c.className = std::string(roles[r.range(0, 7)]) + " " + std::to_string(classNum);
    c.model = model;
    c.skin1 = std::string(model) + "_red" + std::to_string(r.range(1, 9));
    c.skin2 = std::string(model) + "_blue" + std::to_string(r.range(1, 9));
    c.decoy = r.range(0, 9);
    c.health = r.range(50, 500);
    c.armor = r.range(0, 300);
    c.speed = r.range(100, 600);
    for (int& a : c.ammo)
        a = r.range(0, 999);
    c.w[1] = 1;
    for (int k = 2; k <= 10; ++k)
        c.w[k] = r.range(0, 10);
    for (int k = 1; k <= 3; ++k)
        c.g[k] = r.range(0, 4);
    const uint64_t bits = r.next();
    for (int k = 1; k <= 8; ++k)
        c.items[k] = (bits >> k) & 1;
    for (int k = 1; k <= 6; ++k)
        c.special[k] = (bits >> (20 + k)) & 1;
    return c;
}

// The name of the configuration with that index, as the scripts pass it to kivo-cli.
inline std::string configName(const std::string& prefix, int config)
{
    return prefix + " " + std::to_string(config + 1);
}

// Parses a whole non-negative number; false for anything else.
inline bool parseCount(const char* text, long long* value)
{
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (!text[0] || *end || v < 0)
        return false;
    *value = v;
    return true;
}

} // namespace bench
