/* The floor for the demo's process cost: a static program that writes the
 * demo's 626-byte transcript, with a fixed line 6, in one write(2) call and
 * does nothing else. */
#include <unistd.h>

static const char transcript[] =
    "The house was founded on 27.12.1978 - 00:00:00 and consists of 2 rooms: \n"
    "   Room no. 10 covers an area of 20 square feet.\n"
    "\n"
    "   Room no. 11 covers an area of 21 square feet.\n"
    "\n"
    "The house was founded on 01.01.2000 - 00:00:00 and consists of 0 rooms: \n"
    "The house was founded on 27.12.1978 - 00:00:00 and consists of 2 rooms: \n"
    "   Room no. 10 covers an area of 20 square feet.\n"
    "\n"
    "   Room no. 11 covers an area of 21 square feet.\n"
    "\n"
    "DEBUG info for 'CHouse'\n"
    "  m_dtDateOfFoundation=27.12.1978 - 00:00:00\n"
    "   m_nCount=2\n"
    "  m_vecSet=\n"
    "        Room no. 10 covers an area of 20 square feet.\n"
    "\n"
    "        Room no. 11 covers an area of 21 square feet.\n"
    "\n"
    "1\n";

int main(void)
{
    const ssize_t size = (ssize_t)(sizeof transcript - 1);
    return write(STDOUT_FILENO, transcript, sizeof transcript - 1) == size ? 0 : 1;
}
