// The benchmarks' generator: seeded, deterministic class files, CSV files and stores.
//
//   kivo-bench-gen classfile FILE CLASSES [--scrambled] [--seed S] [--config K]
//   kivo-bench-gen csv FILE NAME CLASSES [--seed S] [--config K]
//   kivo-bench-gen store STORE PREFIX CONFIGS TOTAL [--seed S]
//
// classfile writes the classes of configuration K (0 unless told) as a class file, plain
// or scrambled; csv writes the same rows as CSV (the 59 columns, a header line) under the
// configuration name NAME; store adds CONFIGS configurations named "PREFIX 1" ... to an
// existing store, TOTAL classes spread over them as evenly as they go.

#include "BenchSqlite.h"
#include "model/classfile/Scramble.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Options
{
    std::vector<std::string> args;
    bool scrambled = false;
    long long seed = 1;
    long long config = 0;
};

bool parse(int argc, char** argv, Options* o)
{
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--scrambled")) {
            o->scrambled = true;
        } else if (!std::strcmp(argv[i], "--seed") && i + 1 < argc) {
            if (!bench::parseCount(argv[++i], &o->seed))
                return false;
        } else if (!std::strcmp(argv[i], "--config") && i + 1 < argc) {
            if (!bench::parseCount(argv[++i], &o->config))
                return false;
        } else {
            o->args.emplace_back(argv[i]);
        }
    }
    return true;
}

class LineFile
{
public:
    LineFile(const std::string& path, bool scrambled) : m_scrambled(scrambled)
    {
        m_file = std::fopen(path.c_str(), "wb");
        if (!m_file) {
            std::perror(path.c_str());
            std::exit(1);
        }
    }
    void line(const std::string& text)
    {
        const QByteArray out =
            model::ScrambleLine(QByteArray(text.data(), qsizetype(text.size())), m_scrambled);
        std::fwrite(out.constData(), 1, size_t(out.size()), m_file);
        std::fputs("\r\n", m_file);
    }
    void close()
    {
        if (std::fclose(m_file) != 0) {
            std::perror("close");
            std::exit(1);
        }
    }

private:
    FILE* m_file = nullptr;
    bool m_scrambled;
};

std::string join(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values) {
        if (!s.empty())
            s += ' ';
        s += std::to_string(v);
    }
    return s;
}

// Sign-position form: a blank for zero and up, "-" below, then the digits.
std::string signPosition(int v)
{
    std::string s(v >= 0 ? " " : "-");
    s += std::to_string(v >= 0 ? v : -v);
    return s;
}

int classFile(const Options& o)
{
    long long classes = 0;
    if (o.args.size() != 2 || !bench::parseCount(o.args[1].c_str(), &classes))
        return 2;
    LineFile f(o.args[0], o.scrambled);
    f.line("V3 0"); // the Mod ID of a data directory without kivo.ini
    f.line(bench::configName("Generated", int(o.config)));
    for (int n = 1; n <= classes; ++n) {
        const bench::ClassRow c = bench::makeClass(uint64_t(o.seed), int(o.config), n);
        f.line("");
        f.line("[" + c.className + "]");
        f.line(c.model + " " + c.skin1 + " " + c.skin2 + " " + std::to_string(c.decoy));
        f.line(join({1, c.w[2], c.w[3], c.w[4], c.w[5], c.w[6], c.w[7], c.w[8], c.w[9], c.w[10]}));
        f.line(join({c.g[1], c.g[2], c.g[3]}));
        f.line(join({c.armor, c.speed, c.health}) + " " + signPosition(c.specialMask()) + " " +
               signPosition(c.itemMask()));
        f.line(join({c.ammo[0], c.ammo[1], c.ammo[2], c.ammo[3], c.ammo[4], c.ammo[5]}));
    }
    f.close();
    return 0;
}

int csvFile(const Options& o)
{
    long long classes = 0;
    if (o.args.size() != 3 || !bench::parseCount(o.args[2].c_str(), &classes))
        return 2;
    FILE* f = std::fopen(o.args[0].c_str(), "wb");
    if (!f) {
        std::perror(o.args[0].c_str());
        return 1;
    }
    for (int c = 0; c < bench::kColumnCount; ++c)
        std::fprintf(f, c ? ",%s" : "%s", bench::kClassColumns[c]);
    std::fputc('\n', f);
    const std::string& name = o.args[1];
    for (int n = 1; n <= classes; ++n) {
        const bench::ClassRow c = bench::makeClass(uint64_t(o.seed), int(o.config), n);
        std::string s;
        auto number = [&](int v) {
            s += ',';
            s += std::to_string(v);
        };
        s.append("\"").append(name).append("\",").append(std::to_string(n));
        s.append(",\"").append(c.className).append("\",").append(c.model);
        s.append(",").append(c.skin1).append(",").append(c.skin2);
        for (int v : {c.decoy, c.health, c.armor, c.speed})
            number(v);
        for (int a : c.ammo)
            number(a);
        for (int k = 1; k <= 10; ++k)
            number(c.w[k]);
        for (int k = 1; k <= 3; ++k)
            number(c.g[k]);
        for (int k = 1; k <= 9; ++k)
            s += c.items[k] ? ",1" : ",0";
        for (int k = 1; k <= 21; ++k)
            s += c.special[k] ? ",1" : ",0";
        std::fprintf(f, "%s\n", s.c_str());
    }
    return std::fclose(f) == 0 ? 0 : 1;
}

int store(const Options& o)
{
    long long configs = 0, total = 0;
    if (o.args.size() != 4 || !bench::parseCount(o.args[2].c_str(), &configs) ||
        !bench::parseCount(o.args[3].c_str(), &total) || configs == 0)
        return 2;
    sqlite3* db = bench::openStore(o.args[0].c_str());
    // The names here are ASCII, whose key (package_key) is the name in lower case.
    sqlite3_stmt* package = bench::prepare(
        db, "INSERT INTO package (package_name, package_key) VALUES (?1, lower(?1))");
    sqlite3_stmt* insert = bench::prepare(db, bench::insertClassSql());
    bench::exec(db, "BEGIN IMMEDIATE");
    for (int k = 0; k < configs; ++k) {
        const std::string name = bench::configName(o.args[1], k);
        const long long classes = total / configs + (k < total % configs ? 1 : 0);
        sqlite3_bind_text(package, 1, name.data(), int(name.size()), SQLITE_TRANSIENT);
        bench::step(db, package);
        for (int n = 1; n <= classes; ++n) {
            bench::bindClass(insert, name, bench::makeClass(uint64_t(o.seed), k, n));
            bench::step(db, insert);
        }
    }
    bench::exec(db, "COMMIT");
    sqlite3_finalize(insert);
    sqlite3_finalize(package);
    sqlite3_close(db);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    int rc = 2;
    if (argc >= 2 && parse(argc, argv, &o)) {
        const std::string mode = argv[1];
        if (mode == "classfile")
            rc = classFile(o);
        else if (mode == "csv")
            rc = csvFile(o);
        else if (mode == "store")
            rc = store(o);
    }
    if (rc == 2)
        std::fprintf(stderr,
                     "usage: kivo-bench-gen classfile FILE CLASSES [--scrambled] [--seed S] "
                     "[--config K]\n"
                     "       kivo-bench-gen csv FILE NAME CLASSES [--seed S] [--config K]\n"
                     "       kivo-bench-gen store STORE PREFIX CONFIGS TOTAL [--seed S]\n");
    return rc;
}
