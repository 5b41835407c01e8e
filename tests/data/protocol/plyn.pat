[DAT]
T_PAT=20250915120000

[Aplikace-ZD]
VC=40211
RGTYP=2
TYP=610101
PocOkruhu=1
Mereni1=6
Atm=0.0985
Tabl=2

[Aplikace-G]
NAZOK=Regulaèní stanice
NAZOK2=ELVOR 29
NazevPlynu=Zemní plyn
Qnv=1500
Qv=250
Qvpr=260
tepQv=20
tlakQv=0.101325
tepv=10
tlakv=0.5
snimtlzac=0
snimtlkon=1.0
abssnim=0
snimtldvou=1
teplomer=1
teplZ=-30
teplK=70
sigprut=2
frekvence=1000
Kaskada=0
Kompres=1
tn=15
pn=0.101325
Hmotnost=1
Ro=0.7175

[Aplikace-GAGA]
Mode=0
dv=0.58
CO2=0.2
N2=0.9

[Aplikace-O]
Iout=1
Iout1min=0
Iout1=1500
IoutU1=m3/h
