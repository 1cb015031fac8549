// Runs a program and writes its peak resident memory in KiB to the file given first, then
// exits with the program's exit code. A child's peak as the kernel counts it includes the
// memory of the process that started it, so the tests start programs through this small one
// rather than straight from their own large process.
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PEAKFILE PROGRAM [ARGUMENT...]\n", argv[0]);
        return 125;
    }
    const pid_t pid = fork();
    if (pid < 0)
        return 125;
    if (pid == 0) {
        execv(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return 125;
    if (FILE* f = std::fopen(argv[1], "w")) {
        std::fprintf(f, "%ld\n", usage.ru_maxrss);
        std::fclose(f);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 125;
}
