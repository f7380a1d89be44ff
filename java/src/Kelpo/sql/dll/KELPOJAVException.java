package Kelpo.sql.dll;

/**
 * A failed ODBC call of a {@link KELPOJAV} method. The message names the
 * method and what failed; the driver's own diagnostic stays with the handle
 * and is read with {@link KELPOJAV#error()}.
 *
 * <p>A checked exception, like {@code java.sql.SQLException}: every native
 * method of KELPOJAV can fail (a lost connection, a stale handle key) and
 * declares it, so the compiler makes callers decide what a database failure
 * means to them.
 */
public class KELPOJAVException extends Exception {
    private static final long serialVersionUID = 1L;

    public KELPOJAVException() {
        super();
    }

    public KELPOJAVException(String message) {
        super(message);
    }
}
