// sanitizerprobe [child] heap|overflow|clean: a fault on purpose, for the test that a sanitizer
// report of any process of a test fails that test. "heap" reads past the end of a heap block,
// "overflow" overflows a signed integer, "clean" does neither. With "child" the fault happens in
// a child process and this one ends well whatever the child does, as a test does that never
// looks at how the program it started ended. Only sanitizer builds have it.

#include <climits>
#include <cstring>

#include <sys/wait.h>
#include <unistd.h>

namespace {

volatile int sink;

void fault(const char *kind)
{
    volatile int index = 4;
    if (std::strcmp(kind, "heap") == 0) {
        int *numbers = new int[4]();
        sink = numbers[index];
        delete[] numbers;
    } else if (std::strcmp(kind, "overflow") == 0) {
        volatile int large = INT_MAX;
        sink = large + index;
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "child") == 0) {
        const pid_t child = fork();
        if (child == 0) {
            execl(argv[0], argv[0], argv[2], static_cast<char *>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return 0;
    }
    if (argc != 2)
        return 2;
    fault(argv[1]);
    return 0;
}
