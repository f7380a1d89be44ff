:table cols='10 20' frame=box.
:row.:c.a:c.b
:etable.
:artwork name='pics\logo.bmp' align=center.
:link reftype=hd refid=intro.see:elink.
:hp2.bold:ehp2.
:lines align=center.
x
:elines.
:xmp.
code
:exmp.
